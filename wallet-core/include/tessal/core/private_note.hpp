// One private note of the wallet, and the small records kept beside the notes
// of a store: the sub-address range issued so far and the saved scan position.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tessal/core/bytes.hpp"
#include "tessal/core/domain_hash.hpp"
#include "tessal/core/network_profile.hpp"

namespace tessal {

using OutputId = std::array<std::uint8_t, 32>;

// An amount owned by the wallet, identified within its store by
// (output id, output index). The amount, blinding factor and spend secret are
// secret: the destructor and a move wipe them, and copying is a compile error
// (`clone()` for the deliberate copy).
struct PrivateNote {
  NetworkProfileId network{};
  OutputId output_id{};
  std::uint32_t output_index = 0;
  NoteCommitment commitment{};
  uint128 amount = 0;
  std::array<std::uint8_t, 32> blinding_factor{};
  std::array<std::uint8_t, 32> spend_secret{};
  // Carried unchanged from record to note and back; nothing here interprets it.
  std::uint64_t carried_value = 0;
  std::optional<std::uint64_t> leaf_position;

  PrivateNote() noexcept = default;
  ~PrivateNote();
  PrivateNote(const PrivateNote&) = delete;
  PrivateNote& operator=(const PrivateNote&) = delete;
  PrivateNote(PrivateNote&& other) noexcept;
  PrivateNote& operator=(PrivateNote&& other) noexcept;

  [[nodiscard]] PrivateNote clone() const noexcept;
};

// Account index and the highest sub-address index issued so far (0..63).
struct SubaddressRange {
  std::uint32_t account_index = 0;
  std::uint32_t highest_issued_index = 0;

  friend bool operator==(const SubaddressRange&, const SubaddressRange&) = default;
};

// Block height (below 2^64 - 1) and hash where scanning stopped.
struct ScanCursor {
  std::uint64_t height = 0;
  std::array<std::uint8_t, 32> block_hash{};

  friend bool operator==(const ScanCursor&, const ScanCursor&) = default;
};

// Zeros the note's amount, blinding factor and spend secret.
void wipe_note_secrets(PrivateNote& note) noexcept;

// Zeros the secrets of every note; owners call it before freeing a note vector.
void wipe_note_slice(std::span<PrivateNote> notes) noexcept;

// Compares all 48 bytes without stopping at the first difference.
[[nodiscard]] bool commitments_equal(const NoteCommitment& a, const NoteCommitment& b) noexcept;

}  // namespace tessal
