// The wallet core's one domain-separated hash (SHA3-384) and the note commitment.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "tessal/core/bytes.hpp"
#include "tessal/core/expected.hpp"
#include "tessal/core/network_profile.hpp"

namespace tessal {

inline constexpr std::size_t kDomainHashBytes = 48;
using DomainDigest = std::array<std::uint8_t, kDomainHashBytes>;

// libcrypto could not hash: its SHA3-384 could not be fetched, or a digest
// step failed. Nothing is cached after a failure, so a later call tries again.
enum class DomainHashError : std::uint8_t { Unavailable };

// SHA3-384 over: prefix label | len(label)+len(extra) | len(label) | label |
// len(extra) | extra | len(message) | message, each length a 16-byte big-endian field.
[[nodiscard]] Expected<DomainDigest, DomainHashError> domain_hash(ByteView label, ByteView extra,
                                                                  ByteView message) noexcept;

// 48 bytes binding a note's network, amount and two secrets.
class NoteCommitment {
 public:
  NoteCommitment() = default;
  explicit NoteCommitment(const DomainDigest& digest) noexcept : bytes_(digest) {}

  [[nodiscard]] const DomainDigest& bytes() const noexcept { return bytes_; }
  // Compares all 48 bytes without stopping at the first difference.
  friend bool operator==(const NoteCommitment& a, const NoteCommitment& b) noexcept;

 private:
  DomainDigest bytes_{};
};

// The message scratch is wiped on every path.
[[nodiscard]] Expected<NoteCommitment, DomainHashError> note_commitment(
    const NetworkProfileId& network, uint128 amount, std::span<const std::uint8_t, 32> blinding_factor,
    std::span<const std::uint8_t, 32> spend_secret) noexcept;

}  // namespace tessal
