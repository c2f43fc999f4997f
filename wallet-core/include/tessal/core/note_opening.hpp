// The note opening: the secret that opens a note's commitment (the amount and
// two random 32-byte values), and its fixed 86-byte serialized form.
//
// Layout (version 1), all integers big-endian:
//   0 magic "TSLO" | 4 version (1) | 6 amount (u128) | 22 blinding factor (32)
//   54 spend secret (32)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tessal/core/bytes.hpp"
#include "tessal/core/expected.hpp"
#include "tessal/core/secure_memory.hpp"

namespace tessal {

inline constexpr std::size_t kNoteOpeningBytes = 86;
inline constexpr std::uint16_t kNoteOpeningVersion = 1;
// 21,000,000 coins of 10^12 atomic units: above 2^64, so held as 128 bits.
inline constexpr uint128 kMaxNoteAmount = static_cast<uint128>(21'000'000) * 1'000'000'000'000u;
static_assert(kMaxNoteAmount > static_cast<uint128>(UINT64_MAX));

struct NoteOpeningError {
  // Declaration order is part of the contract.
  enum class Kind : std::uint8_t {
    RandomnessUnavailable,  // never raised by the wallet core
    AmountOutOfRange,
    InvalidLength,  // expected_length = 86, actual_length
    InvalidMagic,
    UnsupportedVersion,  // version = the version read
    EncodingInvalid,     // never raised by the wallet core
    ZeroBlinding,
    ZeroSpendSecret,
  };

  Kind kind{};
  std::size_t expected_length = 0;
  std::size_t actual_length = 0;
  std::uint16_t version = 0;

  [[nodiscard]] static NoteOpeningError of(Kind kind) noexcept { return {kind, 0, 0, 0}; }
  [[nodiscard]] static NoteOpeningError invalid_length(std::size_t actual) noexcept {
    return {Kind::InvalidLength, kNoteOpeningBytes, actual, 0};
  }
  [[nodiscard]] static NoteOpeningError unsupported_version(std::uint16_t found) noexcept {
    return {Kind::UnsupportedVersion, 0, 0, found};
  }

  friend bool operator==(const NoteOpeningError&, const NoteOpeningError&) = default;
};

// The error's English text.
[[nodiscard]] std::string render(const NoteOpeningError& error);

// A parsed opening. Every field is secret: the destructor and a move wipe them,
// and copying is a compile error (`clone()` for the deliberate copy).
struct NoteOpening {
  uint128 amount = 0;
  std::array<std::uint8_t, 32> blinding_factor{};
  std::array<std::uint8_t, 32> spend_secret{};

  NoteOpening() noexcept = default;
  ~NoteOpening();
  NoteOpening(const NoteOpening&) = delete;
  NoteOpening& operator=(const NoteOpening&) = delete;
  NoteOpening(NoteOpening&& other) noexcept;
  NoteOpening& operator=(NoteOpening&& other) noexcept;

  [[nodiscard]] NoteOpening clone() const noexcept;
};

// The 86 serialized bytes; wiped when released.
using SerializedNoteOpening = SecretArray<kNoteOpeningBytes>;

// Checks length, magic, version, amount bounds and non-zero secrets, in that order.
[[nodiscard]] Expected<NoteOpening, NoteOpeningError> parse_note_opening(ByteView bytes);

// Magic, version 1, amount, blinding factor, spend secret. Cannot fail.
[[nodiscard]] SerializedNoteOpening serialize_note_opening(uint128 amount,
                                                           std::span<const std::uint8_t, 32> blinding_factor,
                                                           std::span<const std::uint8_t, 32> spend_secret) noexcept;

// Overwrites the amount and both secrets with zeros.
void wipe_opening_secrets(NoteOpening& opening) noexcept;

// Overwrites all 86 bytes with zeros.
void wipe_serialized_opening(std::span<std::uint8_t, kNoteOpeningBytes> serialized) noexcept;

}  // namespace tessal
