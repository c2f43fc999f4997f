// Writing note stores, and the in-memory note store kept between reading and
// writing. Sealing always writes format version 4 (see encrypted_note_store.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tessal/core/encrypted_note_store.hpp"
#include "tessal/core/expected.hpp"
#include "tessal/core/network_profile.hpp"
#include "tessal/core/output_key_set.hpp"
#include "tessal/core/private_note.hpp"
#include "tessal/core/seed_vault.hpp"

namespace tessal {

// Seals the notes (borrowed, neither consumed nor wiped) with an optional range
// and cursor into a complete version-4 file image, with fresh salt and nonce.
[[nodiscard]] Expected<std::vector<std::uint8_t>, NoteStoreError> seal_note_store(
    const WalletSeed& seed, const NetworkProfileId& network, std::span<const PrivateNote> notes,
    const std::optional<SubaddressRange>& range, const std::optional<ScanCursor>& cursor) noexcept;

// `seal_note_store` with no range and no cursor.
[[nodiscard]] Expected<std::vector<std::uint8_t>, NoteStoreError> seal_note_store_notes_only(
    const WalletSeed& seed, const NetworkProfileId& network, std::span<const PrivateNote> notes) noexcept;

// No text: callers tell the variants apart.
struct NoteStoreBuildError {
  enum class Kind : std::uint8_t { WrongNetwork, DuplicateOutput, TooManyRecords, AllocationFailed };

  Kind kind{};
  std::size_t limit = 0;  // TooManyRecords: 65,536

  friend bool operator==(const NoteStoreBuildError&, const NoteStoreBuildError&) = default;
};

// Notes of one network in insertion order, with no two sharing an
// (output id, output index) pair and at most 65,536 of them. The cursor and
// range are set by the owner; the notes change only through
// `note_store_add_notes`. Notes are wiped when the store is released.
class NoteStore {
 public:
  std::optional<ScanCursor> cursor;
  std::optional<SubaddressRange> range;

  NoteStore(NoteStore&&) noexcept = default;
  NoteStore& operator=(NoteStore&&) noexcept = default;
  NoteStore(const NoteStore&) = delete;
  NoteStore& operator=(const NoteStore&) = delete;
  ~NoteStore();

  [[nodiscard]] const NetworkProfileId& network() const noexcept { return network_; }
  [[nodiscard]] std::span<const PrivateNote> notes() const noexcept { return notes_; }
  [[nodiscard]] std::size_t size() const noexcept { return notes_.size(); }
  [[nodiscard]] bool contains(const OutputKey& key) const noexcept { return outputs_.contains(key); }

 private:
  explicit NoteStore(const NetworkProfileId& network) noexcept : network_(network) {}

  friend Expected<NoteStore, NoteStoreBuildError> build_note_store(const NetworkProfileId& network,
                                                                   std::vector<PrivateNote> notes) noexcept;
  friend Expected<std::size_t, NoteStoreBuildError> note_store_add_notes(NoteStore& store,
                                                                         std::vector<PrivateNote> notes) noexcept;

  std::vector<PrivateNote> notes_;
  OutputKeySet outputs_;
  NetworkProfileId network_{};
};

// An empty store for `network` (no cursor, no range) with `notes` added.
[[nodiscard]] Expected<NoteStore, NoteStoreBuildError> build_note_store(const NetworkProfileId& network,
                                                                        std::vector<PrivateNote> notes) noexcept;

// Adds the notes (taken over) in their order and returns how many were added.
// On failure the store is unchanged and the incoming notes are wiped.
[[nodiscard]] Expected<std::size_t, NoteStoreBuildError> note_store_add_notes(NoteStore& store,
                                                                              std::vector<PrivateNote> notes) noexcept;

}  // namespace tessal
