/*
 * Builds size-related store errors that carry both the offending value and its limit, and renders
 * any store error as a message. The value and limit fields feed the messages for record length,
 * record count and store size. An invalid opening nests the text produced by the note opening's
 * own renderer.
 */
#include "tessal/core/note_store_error.hpp"

#include "tessal/core/encrypted_note_store.hpp"

namespace tessal {

// The value is the requested record count and the limit is kNoteStoreMaxRecords; the last member
// is left default.
NoteStoreError NoteStoreError::too_many_records(std::size_t count) noexcept {
  return {Kind::TooManyRecords, count, kNoteStoreMaxRecords, {}};
}

// The value is the file length in bytes, set against kNoteStoreMaxFileBytes.
NoteStoreError NoteStoreError::store_too_large(std::size_t length) noexcept {
  return {Kind::StoreTooLarge, length, kNoteStoreMaxFileBytes, {}};
}

std::string render(const NoteStoreError& error) {
  using Kind = NoteStoreError::Kind;
  switch (error.kind) {
    case Kind::RandomnessUnavailable:
      return "operating-system randomness is unavailable";
    case Kind::KeyDerivationFailed:
      return "wallet note record key derivation failed";
    case Kind::AeadUnavailable:
      return "wallet note record authenticated encryption is unavailable";
    case Kind::AllocationFailed:
      return "cannot allocate wallet note record buffer";
    case Kind::EncryptionFailed:
      return "wallet note record encryption failed";
    case Kind::AuthenticationFailed:
      return "wallet note record authentication failed";
    case Kind::WrongNetwork:
      return "wallet note record belongs to another network";
    case Kind::CommitmentMismatch:
      return "wallet note opening does not match its stored commitment";
    case Kind::RecordLength:
      // Here limit is the expected size and value is the size actually seen.
      return "encrypted wallet note record must be " + std::to_string(error.limit) + " bytes, got " +
             std::to_string(error.value);
    case Kind::InvalidRecord:
      return "invalid encrypted wallet note record";
    case Kind::UnsupportedVersion:
      return "unsupported wallet note record version " + std::to_string(error.value);
    case Kind::EncodingInvalid:
      return "encrypted wallet note record encoding is invalid";
    case Kind::LeafPositionInvalid:
      return "wallet note commitment-tree leaf position is invalid";
    case Kind::OpeningInvalid:
      // Appends the nested opening message, for example "... opening is invalid: private note
      // spend secret is zero".
      return "wallet note record opening is invalid: " + render(error.opening);
    case Kind::TooManyRecords:
      return "wallet note store has " + std::to_string(error.value) + " records; maximum is " +
             std::to_string(error.limit);
    case Kind::StoreTooLarge:
      return "encrypted wallet note store is " + std::to_string(error.value) + " bytes; maximum is " +
             std::to_string(error.limit);
    case Kind::StoreLengthInvalid:
      return "encrypted wallet note store length is invalid";
    case Kind::RecordCountInvalid:
      return "encrypted wallet note store record count is invalid";
    case Kind::PaddingInvalid:
      return "encrypted wallet note store padding is invalid";
    case Kind::DuplicateOutput:
      return "wallet note store contains a duplicate output";
    case Kind::HashUnavailable:
      return "wallet note commitment hash is unavailable";
  }
  // Reached only for a kind value outside the handled enumerators.
  return "invalid encrypted wallet note record";
}

}  // namespace tessal
