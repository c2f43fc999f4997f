/*
 * Checks the exact text render gives for each NoteStoreError kind, including the kinds that carry
 * values. These are a record length with the expected and actual sizes, an unsupported version, a
 * nested NoteOpeningError whose own text follows a colon, a record count over 65,536, and a store
 * size over 14,352,518 bytes.
 */
#include "tessal/core/note_store_error.hpp"

#include <gtest/gtest.h>

namespace tessal {
namespace {

TEST(NoteStoreError, TextsOfEveryVariant) {
  using Kind = NoteStoreError::Kind;
  const auto of = NoteStoreError::of;
  // Twenty-one rows cover twenty kinds, because opening_invalid appears twice: once with a
  // kind-only opening error and once with a length error. In the RecordLength row, the 210 is the
  // expected size and the 209 is the actual size.
  const std::vector<std::pair<NoteStoreError, std::string>> cases = {
      {of(Kind::RandomnessUnavailable), "operating-system randomness is unavailable"},
      {of(Kind::KeyDerivationFailed), "wallet note record key derivation failed"},
      {of(Kind::AeadUnavailable), "wallet note record authenticated encryption is unavailable"},
      {of(Kind::AllocationFailed), "cannot allocate wallet note record buffer"},
      {of(Kind::EncryptionFailed), "wallet note record encryption failed"},
      {of(Kind::AuthenticationFailed), "wallet note record authentication failed"},
      {of(Kind::WrongNetwork), "wallet note record belongs to another network"},
      {of(Kind::CommitmentMismatch), "wallet note opening does not match its stored commitment"},
      {NoteStoreError{Kind::RecordLength, 209, 210, {}}, "encrypted wallet note record must be 210 bytes, got 209"},
      {of(Kind::InvalidRecord), "invalid encrypted wallet note record"},
      {NoteStoreError::unsupported_version(5), "unsupported wallet note record version 5"},
      {of(Kind::EncodingInvalid), "encrypted wallet note record encoding is invalid"},
      {of(Kind::LeafPositionInvalid), "wallet note commitment-tree leaf position is invalid"},
      {NoteStoreError::opening_invalid(NoteOpeningError::of(NoteOpeningError::Kind::AmountOutOfRange)),
       "wallet note record opening is invalid: private note amount must be within the TSL supply limit"},
      {NoteStoreError::opening_invalid(NoteOpeningError::invalid_length(85)),
       "wallet note record opening is invalid: private note opening must be 86 bytes, got 85"},
      {NoteStoreError::too_many_records(65'537), "wallet note store has 65537 records; maximum is 65536"},
      {NoteStoreError::store_too_large(14'352'519),
       "encrypted wallet note store is 14352519 bytes; maximum is 14352518"},
      {of(Kind::StoreLengthInvalid), "encrypted wallet note store length is invalid"},
      {of(Kind::RecordCountInvalid), "encrypted wallet note store record count is invalid"},
      {of(Kind::PaddingInvalid), "encrypted wallet note store padding is invalid"},
      {of(Kind::DuplicateOutput), "wallet note store contains a duplicate output"},
  };
  // The texts must match exactly, so any change of wording in render fails here.
  for (const auto& [error, text] : cases) EXPECT_EQ(render(error), text);
  EXPECT_EQ(static_cast<int>(Kind::DuplicateOutput), 19);  // twenty variants in declaration order
}

}  // namespace
}  // namespace tessal
