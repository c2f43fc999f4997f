/*
 * Serializes notes, with an optional subaddress range and scan cursor, into an encrypted note
 * store file that open_note_store can read back. After it validates the bounds, uniqueness and
 * network, it fills a padded plaintext with a header and one record per note, checking each record
 * by parsing it back. It then draws a random salt and nonce, derives the key and encrypts with
 * AES-256-GCM, appending the tag in the same buffer. The result is the container header followed
 * by ciphertext and tag.
 */
#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>

#include "tessal/core/note_opening.hpp"
#include "tessal/core/note_store.hpp"
#include "tessal/crypto/aes_gcm.hpp"
#include "tessal/platform/os_random.hpp"

namespace tessal {
namespace {

using Kind = NoteStoreError::Kind;

// Dereferencing the layout in a constant expression means a write version without a layout fails
// to compile.
constexpr NoteStoreLayout kWriteLayout = *note_store_layout(kNoteStoreWriteVersion);
constexpr std::size_t kMaxCiphertextAndTagBytes =
    note_store_plaintext_bytes(kWriteLayout, kNoteStoreMaxRecords) + kNoteStoreTagBytes;
// Pins the largest possible ciphertext-and-tag size, so a change to the layout constants is
// noticed at compile time.
static_assert(kMaxCiphertextAndTagBytes == 14'352'484);

// Uses a scratch OutputKeySet, and the first repeated output key fails with DuplicateOutput.
[[nodiscard]] Expected<void, NoteStoreError> check_unique_outputs(std::span<const PrivateNote> notes) noexcept {
  OutputKeySet outputs;
  if (!outputs.reserve(notes.size())) return fail(NoteStoreError::of(Kind::AllocationFailed));
  for (const PrivateNote& note : notes) {
    const auto inserted = outputs.insert(output_key_of(note));
    if (!inserted) return fail(NoteStoreError::of(Kind::AllocationFailed));
    if (*inserted == InsertOutcome::AlreadyPresent) return fail(NoteStoreError::of(Kind::DuplicateOutput));
  }
  return {};
}

void write_header(std::uint8_t* out, std::size_t count, const NetworkProfileId& network,
                  const std::optional<SubaddressRange>& range, const std::optional<ScanCursor>& cursor) noexcept {
  store_be32(out, static_cast<std::uint32_t>(count));
  if (range) {
    store_be32(out + 4, range->account_index);
    // Stored as highest + 1, so account 0 with highest index 0 becomes (0, 1) and is not read back
    // as no range.
    store_be32(out + 8, range->highest_issued_index + 1);
  }  // otherwise (0, 0): the buffer is already zero
  // Without a cursor the height is the sentinel and the hash bytes are left untouched.
  store_be64(out + 12, cursor ? cursor->height : kNoScanCursorHeight);
  if (cursor) std::copy(cursor->block_hash.begin(), cursor->block_hash.end(), out + 20);
  std::copy(network.bytes.begin(), network.bytes.end(), out + 52);
}

// Writes one 219-byte record and reads it back with the record parser, so a
// note the reader would refuse (an opening out of bounds, a commitment that
// does not match its opening, leaf position 2^64 - 1) fails the seal instead
// of making the whole store unreadable.
[[nodiscard]] Expected<void, NoteStoreError> write_record(std::uint8_t* out, const PrivateNote& note) noexcept {
  // The scratch record has the v4 size, with room for the leaf position and flag after the base
  // record.
  SecretArray<kNoteRecordV4Bytes> record;
  std::uint8_t* scratch = record.data();
  std::copy(note.network.bytes.begin(), note.network.bytes.end(), scratch);
  store_be64(scratch + 32, note.carried_value);
  std::copy(note.output_id.begin(), note.output_id.end(), scratch + 40);
  store_be32(scratch + 72, note.output_index);
  std::copy(note.commitment.bytes().begin(), note.commitment.bytes().end(), scratch + 76);
  SerializedNoteOpening opening = serialize_note_opening(note.amount, note.blinding_factor, note.spend_secret);
  std::copy(opening.bytes().begin(), opening.bytes().end(), scratch + 124);
  wipe_serialized_opening(opening.bytes());
  if (note.leaf_position) {
    store_be64(scratch + 210, *note.leaf_position);
    scratch[218] = 1;
  }
  if (auto read_back = parse_note_record_v4(record.bytes(), note.network); !read_back) {
    return fail(read_back.error());
  }
  // Only a record that parsed back cleanly is copied into the output buffer.
  std::copy(record.bytes().begin(), record.bytes().end(), out);
  record.wipe();
  return {};
}

}  // namespace

Expected<std::vector<std::uint8_t>, NoteStoreError> seal_note_store(const WalletSeed& seed,
                                                                    const NetworkProfileId& network,
                                                                    std::span<const PrivateNote> notes,
                                                                    const std::optional<SubaddressRange>& range,
                                                                    const std::optional<ScanCursor>& cursor) noexcept {
  // A highest index above kMaxSubaddressIndex cannot be stored, and a cursor at the sentinel
  // height would read back as no cursor, so both are refused.
  if ((range && range->highest_issued_index > kMaxSubaddressIndex) ||
      (cursor && cursor->height == kNoScanCursorHeight)) {
    return fail(NoteStoreError::of(Kind::EncodingInvalid));
  }
  if (notes.size() > kNoteStoreMaxRecords) return fail(NoteStoreError::too_many_records(notes.size()));
  if (auto unique = check_unique_outputs(notes); !unique) return fail(unique.error());
  for (const PrivateNote& note : notes) {
    if (!(note.network == network)) return fail(NoteStoreError::of(Kind::WrongNetwork));
  }

  // One allocation with room for the tag, so encryption never reallocates and
  // leaves no stale plaintext; wiped over its whole capacity on every path.
  const std::size_t slots = note_store_slot_count(notes.size());
  // Slots are rounded up by note_store_slot_count, and the unused ones stay zero, as the reader's
  // padding check requires.
  const std::size_t plaintext_bytes = note_store_plaintext_bytes(kWriteLayout, slots);
  SecureBytes buffer;
  try {
    buffer.reserve(plaintext_bytes + kNoteStoreTagBytes);
    buffer.resize(plaintext_bytes);
  } catch (const std::exception&) {
    return fail(NoteStoreError::of(Kind::AllocationFailed));
  }
  WipeGuard wipe_buffer([&buffer] { crypto::wipe_buffer_capacity(buffer); });

  write_header(buffer.data(), notes.size(), network, range, cursor);
  for (std::size_t index = 0; index < notes.size(); ++index) {
    auto written =
        write_record(buffer.data() + kWriteLayout.header_bytes + index * kWriteLayout.record_bytes, notes[index]);
    if (!written) return fail(written.error());
  }

  std::array<std::uint8_t, kNoteStoreContainerHeaderBytes> header{};
  const std::span<std::uint8_t> salt = std::span(header).subspan(6, kNoteStoreSaltBytes);
  const std::span<std::uint8_t> nonce = std::span(header).subspan(22, kNoteStoreNonceBytes);
  if (!platform::fill_os_random(salt) || !platform::fill_os_random(nonce)) {
    return fail(NoteStoreError::of(Kind::RandomnessUnavailable));
  }
  auto key =
      derive_note_store_key(seed, std::span<const std::uint8_t, kNoteStoreSaltBytes>(salt.data(), kNoteStoreSaltBytes),
                            kNoteStoreWriteVersion);
  if (!key) return fail(key.error());
  // Magic and version are written after the random fill but before encryption, because the whole
  // header is authenticated as associated data and the reader checks the same bytes.
  std::copy(kNoteStoreMagic.begin(), kNoteStoreMagic.end(), header.begin());
  store_be16(header.data() + 4, kNoteStoreWriteVersion);

  auto cipher = crypto::Aes256Gcm::create(key->bytes());
  key->wipe();
  if (!cipher) return fail(NoteStoreError::of(Kind::EncryptionFailed));
  if (!cipher->encrypt_appending_tag(
          std::span<const std::uint8_t, kNoteStoreNonceBytes>(nonce.data(), kNoteStoreNonceBytes), header, buffer)) {
    return fail(NoteStoreError::of(Kind::EncryptionFailed));
  }
  // Rejects output longer than the compile-time maximum computed above.
  if (buffer.size() > kMaxCiphertextAndTagBytes) return fail(NoteStoreError::of(Kind::StoreLengthInvalid));

  std::vector<std::uint8_t> file;
  try {
    file.reserve(header.size() + buffer.size());
  } catch (const std::exception&) {
    return fail(NoteStoreError::of(Kind::AllocationFailed));
  }
  // The reserve above lets both inserts fit without reallocating.
  file.insert(file.end(), header.begin(), header.end());
  file.insert(file.end(), buffer.begin(), buffer.end());
  return file;
}

Expected<std::vector<std::uint8_t>, NoteStoreError> seal_note_store_notes_only(
    const WalletSeed& seed, const NetworkProfileId& network, std::span<const PrivateNote> notes) noexcept {
  return seal_note_store(seed, network, notes, std::nullopt, std::nullopt);
}

}  // namespace tessal
