/*
 * Decodes a stored note record into a PrivateNote and rejects records whose opening, network or
 * commitment does not hold up. The base record holds the network in its first bytes, the carried
 * value at 32, the output id at 40, the output index at 72, the stored commitment at 76 and the
 * serialized opening at 124. The v4 record adds a leaf position at 210 and a flag byte at 218, and
 * its parser runs the base parser on the leading bytes before checking those two fields.
 */
#include <algorithm>

#include "tessal/core/encrypted_note_store.hpp"
#include "tessal/core/note_opening.hpp"

namespace tessal {
namespace {

constexpr std::size_t kCarriedValueOffset = 32;
constexpr std::size_t kOutputIdOffset = 40;
constexpr std::size_t kOutputIndexOffset = 72;
constexpr std::size_t kCommitmentOffset = 76;
constexpr std::size_t kOpeningOffset = 124;
constexpr std::size_t kLeafPositionOffset = 210;
constexpr std::size_t kLeafFlagOffset = 218;

}  // namespace

Expected<PrivateNote, NoteStoreError> parse_note_record(std::span<const std::uint8_t, kNoteRecordBytes> record,
                                                        const NetworkProfileId& network) noexcept {
  using Kind = NoteStoreError::Kind;
  // The opening is tested before the network, so a foreign record with a
  // broken opening reports the opening.
  auto opening = parse_note_opening(record.subspan<kOpeningOffset, kNoteOpeningBytes>());
  if (!opening) return fail(NoteStoreError::opening_invalid(opening.error()));

  NetworkProfileId record_network;
  std::copy_n(record.begin(), record_network.bytes.size(), record_network.bytes.begin());
  if (!(record_network == network)) {
    wipe_opening_secrets(*opening);
    return fail(NoteStoreError::of(Kind::WrongNetwork));
  }

  DomainDigest stored{};
  std::copy_n(record.begin() + kCommitmentOffset, stored.size(), stored.begin());
  const NoteCommitment stored_commitment(stored);
  // The commitment is recomputed from the record's network and the decoded opening, so a record
  // whose stored commitment was not made from this opening is refused.
  const auto recomputed =
      note_commitment(record_network, opening->amount, opening->blinding_factor, opening->spend_secret);
  if (!recomputed) {
    wipe_opening_secrets(*opening);
    return fail(NoteStoreError::of(Kind::HashUnavailable));
  }
  if (!commitments_equal(*recomputed, stored_commitment)) {
    wipe_opening_secrets(*opening);
    return fail(NoteStoreError::of(Kind::CommitmentMismatch));
  }

  PrivateNote note;
  note.network = record_network;
  note.carried_value = load_be64(record.data() + kCarriedValueOffset);
  std::copy_n(record.begin() + kOutputIdOffset, note.output_id.size(), note.output_id.begin());
  note.output_index = load_be32(record.data() + kOutputIndexOffset);
  note.commitment = stored_commitment;
  note.amount = opening->amount;
  note.blinding_factor = opening->blinding_factor;
  note.spend_secret = opening->spend_secret;
  // The secrets now live in note, so the opening's copy is cleared before returning.
  wipe_opening_secrets(*opening);
  return note;
}

Expected<PrivateNote, NoteStoreError> parse_note_record_v4(std::span<const std::uint8_t, kNoteRecordV4Bytes> record,
                                                           const NetworkProfileId& network) noexcept {
  using Kind = NoteStoreError::Kind;
  auto note = parse_note_record(record.first<kNoteRecordBytes>(), network);
  if (!note) return note;
  const std::uint64_t position = load_be64(record.data() + kLeafPositionOffset);
  const std::uint8_t flag = record[kLeafFlagOffset];
  // Flag 1 carries a position, which may be anything below 2^64 - 1; flag 0 needs an all-zero
  // position, so flag 0 with position 5 fails; any other flag value fails too.
  if (flag == 1) {
    if (position == UINT64_MAX) {
      wipe_note_secrets(*note);
      return fail(NoteStoreError::of(Kind::LeafPositionInvalid));
    }
    note->leaf_position = position;
  } else if (flag == 0) {
    if (position != 0) {
      wipe_note_secrets(*note);
      return fail(NoteStoreError::of(Kind::EncodingInvalid));
    }
  } else {
    wipe_note_secrets(*note);
    return fail(NoteStoreError::of(Kind::EncodingInvalid));
  }
  return note;
}

}  // namespace tessal
