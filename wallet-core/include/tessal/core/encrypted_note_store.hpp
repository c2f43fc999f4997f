// The encrypted note store: the file beside a wallet holding its private notes,
// the sub-address range and the scan cursor, sealed with AES-256-GCM under a
// key derived from the wallet seed. Versions 1 to 4 are read; 4 is written.
//
// File, all integers big-endian:
//   0 magic "TSWS" | 4 version (1..4) | 6 HKDF salt (16) | 22 GCM nonce (12)
//   34 ciphertext of the plaintext (n) | 34 + n GCM tag (16)
// Bytes 0..34 are the associated data.
//
// Plaintext: header of H bytes, then S record slots of R bytes:
//   0 record count (u32) | 4 range account (u32, v2+) | 8 range highest+1 (u32, v2+)
//   12 cursor height (u64, v3+) | 20 cursor hash (32, v3+) | 52 network id (32, v3+)
// Record: 0 network id (32) | 32 carried value (u64) | 40 output id (32)
//   72 output index (u32) | 76 commitment (48) | 124 opening (86)
//   210 leaf position (u64, v4) | 218 leaf flag (1, v4)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tessal/core/bytes.hpp"
#include "tessal/core/expected.hpp"
#include "tessal/core/network_profile.hpp"
#include "tessal/core/note_store_error.hpp"
#include "tessal/core/private_note.hpp"
#include "tessal/core/secure_memory.hpp"
#include "tessal/core/seed_vault.hpp"

namespace tessal {

inline constexpr std::array<std::uint8_t, 4> kNoteStoreMagic{'T', 'S', 'W', 'S'};
inline constexpr std::uint16_t kNoteStoreWriteVersion = 4;
inline constexpr std::size_t kNoteStoreSaltBytes = 16;
inline constexpr std::size_t kNoteStoreNonceBytes = 12;
inline constexpr std::size_t kNoteStoreTagBytes = 16;
inline constexpr std::size_t kNoteStoreContainerHeaderBytes = 34;  // magic, version, salt, nonce
inline constexpr std::size_t kNoteStoreMaxRecords = 65'536;
inline constexpr std::size_t kNoteStoreSlotStep = 1024;
inline constexpr std::size_t kNoteStoreMinFileBytes = 215'094;     // version 1, 1024 slots
inline constexpr std::size_t kNoteStoreMaxFileBytes = 14'352'518;  // version 4, 65,536 slots
inline constexpr std::size_t kNoteRecordBytes = 210;               // versions 1 to 3
inline constexpr std::size_t kNoteRecordV4Bytes = 219;
inline constexpr std::uint64_t kNoScanCursorHeight = UINT64_MAX;
inline constexpr std::uint32_t kMaxSubaddressIndex = 63;

// Plaintext header size H and record size R of one format version.
struct NoteStoreLayout {
  std::uint16_t version = 0;
  std::size_t header_bytes = 0;
  std::size_t record_bytes = 0;
};

[[nodiscard]] constexpr std::optional<NoteStoreLayout> note_store_layout(std::uint16_t version) noexcept {
  switch (version) {
    case 1:
      return NoteStoreLayout{1, 4, kNoteRecordBytes};
    case 2:
      return NoteStoreLayout{2, 12, kNoteRecordBytes};
    case 3:
      return NoteStoreLayout{3, 84, kNoteRecordBytes};
    case 4:
      return NoteStoreLayout{4, 84, kNoteRecordV4Bytes};
    default:
      return std::nullopt;
  }
}

// The smallest multiple of 1024 that is at least `record_count` and at least 1024.
[[nodiscard]] constexpr std::size_t note_store_slot_count(std::size_t record_count) noexcept {
  if (record_count <= kNoteStoreSlotStep) return kNoteStoreSlotStep;
  return (record_count + kNoteStoreSlotStep - 1) / kNoteStoreSlotStep * kNoteStoreSlotStep;
}

[[nodiscard]] constexpr std::size_t note_store_plaintext_bytes(const NoteStoreLayout& layout,
                                                               std::size_t slots) noexcept {
  return layout.header_bytes + slots * layout.record_bytes;
}

[[nodiscard]] constexpr std::size_t note_store_file_bytes(const NoteStoreLayout& layout, std::size_t slots) noexcept {
  return kNoteStoreContainerHeaderBytes + note_store_plaintext_bytes(layout, slots) + kNoteStoreTagBytes;
}

static_assert(note_store_file_bytes(*note_store_layout(1), kNoteStoreSlotStep) == kNoteStoreMinFileBytes);
static_assert(note_store_file_bytes(*note_store_layout(4), kNoteStoreMaxRecords) == kNoteStoreMaxFileBytes);

// File bytes that passed `check_note_store_container`: a private copy, the
// only input `open_note_store` takes.
class NoteStoreContainer {
 public:
  [[nodiscard]] ByteView bytes() const noexcept { return bytes_; }
  // 0 for a moved-from container, which then opens as an unsupported version.
  [[nodiscard]] std::uint16_t version() const noexcept {
    return bytes_.size() < kNoteStoreMinFileBytes ? 0 : load_be16(bytes_.data() + 4);
  }

 private:
  friend Expected<NoteStoreContainer, NoteStoreError> check_note_store_container(ByteView bytes) noexcept;
  explicit NoteStoreContainer(std::vector<std::uint8_t> bytes) noexcept : bytes_(std::move(bytes)) {}

  std::vector<std::uint8_t> bytes_;
};

// The opened content of a store. Notes wipe their secrets when released.
struct OpenedNoteStore {
  std::vector<PrivateNote> notes;  // in record order
  std::optional<SubaddressRange> range;
  std::optional<ScanCursor> cursor;
};

using NoteStoreKey = SecretArray<32>;
using NoteStoreSalt = std::span<const std::uint8_t, kNoteStoreSaltBytes>;

// Length limits, magic, version and slot arithmetic, in that order; then a copy.
[[nodiscard]] Expected<NoteStoreContainer, NoteStoreError> check_note_store_container(ByteView bytes) noexcept;

[[nodiscard]] Expected<OpenedNoteStore, NoteStoreError> open_note_store(const NoteStoreContainer& container,
                                                                        const WalletSeed& seed,
                                                                        const NetworkProfileId& network) noexcept;

// `open_note_store` with the range and cursor dropped.
[[nodiscard]] Expected<std::vector<PrivateNote>, NoteStoreError> open_note_store_notes_only(
    const NoteStoreContainer& container, const WalletSeed& seed, const NetworkProfileId& network) noexcept;

// One record of versions 1 to 3 (or the first 210 bytes of a version-4 record).
[[nodiscard]] Expected<PrivateNote, NoteStoreError> parse_note_record(
    std::span<const std::uint8_t, kNoteRecordBytes> record, const NetworkProfileId& network) noexcept;

// One version-4 record: the 210-byte part, then the leaf position and its flag.
[[nodiscard]] Expected<PrivateNote, NoteStoreError> parse_note_record_v4(
    std::span<const std::uint8_t, kNoteRecordV4Bytes> record, const NetworkProfileId& network) noexcept;

// HKDF-SHA-256: extract(salt, seed), expand(store-key label of `version`, 32).
[[nodiscard]] Expected<NoteStoreKey, NoteStoreError> derive_note_store_key(const WalletSeed& seed, NoteStoreSalt salt,
                                                                           std::uint16_t version) noexcept;

}  // namespace tessal
