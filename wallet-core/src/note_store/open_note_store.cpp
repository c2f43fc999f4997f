/*
 * Checks and decrypts a sealed note store file and turns its plaintext into an OpenedNoteStore.
 * check_note_store_container validates size, magic, version and slot geometry and copies the
 * bytes. open_note_store then derives the key from seed, salt and version, decrypts with
 * AES-256-GCM using the container header as associated data, and passes the plaintext to
 * read_plaintext. That step checks the count against the padded slots, the zero padding and the
 * network, decodes each record, rejects duplicate outputs and, by version, reads the range and
 * cursor.
 */
#include <algorithm>
#include <new>
#include <stdexcept>

#include "tessal/core/encrypted_note_store.hpp"
#include "tessal/core/output_key_set.hpp"
#include "tessal/crypto/aes_gcm.hpp"

namespace tessal {
namespace {

using Kind = NoteStoreError::Kind;

// Container header: the 16-bit version at byte 4, the salt at 6 and the nonce at 22. The later
// offsets index the decrypted plaintext header, whose first four bytes hold the record count.
constexpr std::size_t kVersionOffset = 4;
constexpr std::size_t kSaltOffset = 6;
constexpr std::size_t kNonceOffset = 22;
constexpr std::size_t kRangeAccountOffset = 4;
constexpr std::size_t kRangeEndOffset = 8;
constexpr std::size_t kCursorHeightOffset = 12;
constexpr std::size_t kCursorHashOffset = 20;
constexpr std::size_t kNetworkOffset = 52;

[[nodiscard]] bool all_zero(ByteView bytes) noexcept {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == 0; });
}

// Plaintext header bytes 4..12: (0, 0) is no range, otherwise (account, highest + 1).
[[nodiscard]] Expected<std::optional<SubaddressRange>, NoteStoreError> read_range(ByteView plaintext) noexcept {
  const std::uint32_t account = load_be32(plaintext.data() + kRangeAccountOffset);
  const std::uint32_t stored_end = load_be32(plaintext.data() + kRangeEndOffset);
  if (account == 0 && stored_end == 0) return std::optional<SubaddressRange>{};
  // A stored end of 0 with a nonzero account is invalid, as is an end past kMaxSubaddressIndex +
  // 1. Example: account 3 with highest index 9 is stored as (3, 10) and read back as highest 9,
  // while account 0 with highest 0 is stored as (0, 1) and stays distinct from no range.
  if (stored_end == 0 || stored_end > kMaxSubaddressIndex + 1) return fail(NoteStoreError::of(Kind::EncodingInvalid));
  return std::optional<SubaddressRange>(SubaddressRange{account, stored_end - 1});
}

// Plaintext header bytes 12..52: height 2^64 - 1 with an all-zero hash is no cursor.
[[nodiscard]] Expected<std::optional<ScanCursor>, NoteStoreError> read_cursor(ByteView plaintext) noexcept {
  const std::uint64_t height = load_be64(plaintext.data() + kCursorHeightOffset);
  const ByteView hash = plaintext.subspan(kCursorHashOffset, 32);
  if (height == kNoScanCursorHeight) {
    if (!all_zero(hash)) return fail(NoteStoreError::of(Kind::EncodingInvalid));
    return std::optional<ScanCursor>{};
  }
  ScanCursor cursor;
  cursor.height = height;
  std::copy(hash.begin(), hash.end(), cursor.block_hash.begin());
  return std::optional<ScanCursor>(cursor);
}

[[nodiscard]] Expected<PrivateNote, NoteStoreError> parse_record(const NoteStoreLayout& layout, ByteView record,
                                                                 const NetworkProfileId& network) noexcept {
  // Version 4 records carry the extra leaf-position fields; every other layout uses the base
  // parser on the record's leading bytes.
  if (layout.version == 4) return parse_note_record_v4(record.first<kNoteRecordV4Bytes>(), network);
  return parse_note_record(record.first<kNoteRecordBytes>(), network);
}

// Steps after decryption; `plaintext` is wiped by the caller on every path.
[[nodiscard]] Expected<OpenedNoteStore, NoteStoreError> read_plaintext(const NoteStoreLayout& layout,
                                                                       ByteView plaintext,
                                                                       const NetworkProfileId& network) noexcept {
  const std::size_t length = plaintext.size();
  if (length < 4) return fail(NoteStoreError::of(Kind::StoreLengthInvalid));

  const std::size_t count = load_be32(plaintext.data());
  // Guarding the subtraction keeps a plaintext shorter than its header from wrapping around to a
  // huge slot count.
  const std::size_t slots = length < layout.header_bytes ? 0 : (length - layout.header_bytes) / layout.record_bytes;
  // The length must be exactly the header plus whole slots, and the slot count must be the one
  // note_store_slot_count gives for the stored record count, so count and padding agree.
  if (count > kNoteStoreMaxRecords || length != note_store_plaintext_bytes(layout, slots) ||
      slots != note_store_slot_count(count)) {
    return fail(NoteStoreError::of(Kind::RecordCountInvalid));
  }
  const std::size_t records_end = layout.header_bytes + count * layout.record_bytes;
  // Every byte after the last real record, unused slots included, must be zero.
  if (!all_zero(plaintext.subspan(records_end))) return fail(NoteStoreError::of(Kind::PaddingInvalid));

  // From version 3 on the plaintext header stores the network at byte 52; the record parser checks
  // each record's own network again.
  if (layout.version >= 3 &&
      !std::equal(network.bytes.begin(), network.bytes.end(), plaintext.begin() + kNetworkOffset)) {
    return fail(NoteStoreError::of(Kind::WrongNetwork));
  }

  OpenedNoteStore opened;  // its notes wipe themselves if any step below fails
  OutputKeySet outputs;
  try {
    opened.notes.reserve(count);
  } catch (const std::exception&) {
    return fail(NoteStoreError::of(Kind::AllocationFailed));
  }
  if (!outputs.reserve(count)) return fail(NoteStoreError::of(Kind::AllocationFailed));

  for (std::size_t index = 0; index < count; ++index) {
    const ByteView record = plaintext.subspan(layout.header_bytes + index * layout.record_bytes, layout.record_bytes);
    auto note = parse_record(layout, record, network);
    if (!note) {
      wipe_note_slice(opened.notes);
      return fail(note.error());
    }
    // A second record with the same output key fails the whole open; an insert that cannot
    // allocate reports AllocationFailed instead.
    const auto inserted = outputs.insert(output_key_of(*note));
    if (!inserted || *inserted == InsertOutcome::AlreadyPresent) {
      wipe_note_secrets(*note);
      wipe_note_slice(opened.notes);
      return fail(NoteStoreError::of(inserted ? Kind::DuplicateOutput : Kind::AllocationFailed));
    }
    opened.notes.push_back(std::move(*note));  // within the reserved capacity: never throws
  }

  // Range and cursor are read after the records, and a failure here still wipes every note already
  // decoded.
  if (layout.version >= 2) {
    auto range = read_range(plaintext);
    if (!range) {
      wipe_note_slice(opened.notes);
      return fail(range.error());
    }
    opened.range = *range;
  }
  if (layout.version >= 3) {
    auto cursor = read_cursor(plaintext);
    if (!cursor) {
      wipe_note_slice(opened.notes);
      return fail(cursor.error());
    }
    opened.cursor = *cursor;
  }
  return opened;
}

}  // namespace

Expected<NoteStoreContainer, NoteStoreError> check_note_store_container(ByteView bytes) noexcept {
  const std::size_t length = bytes.size();
  if (length > kNoteStoreMaxFileBytes) return fail(NoteStoreError::store_too_large(length));
  if (length < kNoteStoreMinFileBytes) return fail(NoteStoreError::of(Kind::StoreLengthInvalid));
  if (!std::equal(kNoteStoreMagic.begin(), kNoteStoreMagic.end(), bytes.begin())) {
    return fail(NoteStoreError::of(Kind::InvalidRecord));
  }
  const std::uint16_t version = load_be16(bytes.data() + kVersionOffset);
  const auto layout = note_store_layout(version);
  if (!layout) return fail(NoteStoreError::unsupported_version(version));

  // What remains after the container header, the tag and the plaintext header must split into
  // whole records whose slot count is a positive multiple of kNoteStoreSlotStep and at most
  // kNoteStoreMaxRecords.
  const std::size_t slot_bytes = length - kNoteStoreContainerHeaderBytes - kNoteStoreTagBytes - layout->header_bytes;
  const std::size_t slots = slot_bytes / layout->record_bytes;
  if (slot_bytes % layout->record_bytes != 0 || slots % kNoteStoreSlotStep != 0 || slots < kNoteStoreSlotStep ||
      slots > kNoteStoreMaxRecords) {
    return fail(NoteStoreError::of(Kind::StoreLengthInvalid));
  }
  try {
    return NoteStoreContainer(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  } catch (const std::exception&) {
    return fail(NoteStoreError::of(Kind::AllocationFailed));
  }
}

Expected<OpenedNoteStore, NoteStoreError> open_note_store(const NoteStoreContainer& container, const WalletSeed& seed,
                                                          const NetworkProfileId& network) noexcept {
  const ByteView file = container.bytes();
  const std::uint16_t version = container.version();
  const auto layout = note_store_layout(version);
  if (!layout) return fail(NoteStoreError::unsupported_version(version));

  auto key = derive_note_store_key(seed, file.subspan<kSaltOffset, kNoteStoreSaltBytes>(), version);
  if (!key) return fail(key.error());

  // Ciphertext and tag are decrypted in one buffer that is wiped over its
  // whole capacity on every path (here and by its allocator).
  SecureBytes buffer;
  try {
    buffer.assign(file.begin() + kNoteStoreContainerHeaderBytes, file.end());
  } catch (const std::exception&) {
    return fail(NoteStoreError::of(Kind::AllocationFailed));
  }
  WipeGuard wipe_buffer([&buffer] { crypto::wipe_buffer_capacity(buffer); });

  auto cipher = crypto::Aes256Gcm::create(key->bytes());
  key->wipe();
  // The key is wiped before this check, and a cipher that cannot be created is reported as an
  // authentication failure.
  if (!cipher) return fail(NoteStoreError::of(Kind::AuthenticationFailed));
  const auto nonce = file.subspan<kNonceOffset, kNoteStoreNonceBytes>();
  // The whole container header is the associated data, so a changed magic, version, salt or nonce
  // fails authentication just like a changed ciphertext.
  if (!cipher->decrypt_removing_tag(nonce, file.first(kNoteStoreContainerHeaderBytes), buffer)) {
    return fail(NoteStoreError::of(Kind::AuthenticationFailed));
  }
  return read_plaintext(*layout, buffer, network);
}

Expected<std::vector<PrivateNote>, NoteStoreError> open_note_store_notes_only(
    const NoteStoreContainer& container, const WalletSeed& seed, const NetworkProfileId& network) noexcept {
  auto opened = open_note_store(container, seed, network);
  if (!opened) return fail(opened.error());
  // Range and cursor are discarded; only the notes are moved out.
  return std::move(opened->notes);
}

}  // namespace tessal
