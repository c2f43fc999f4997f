/*
 * Covers the 86-byte note opening. It has four magic bytes, a two-byte big-endian version at
 * offsets 4–5, a 16-byte big-endian amount at 6–21, the blinding factor at 22–53 and the spend
 * secret at 54–85. The tests check this layout, a lossless parse/serialize round trip, and the
 * order in which the parser rejects bad input. They also check each error's rendered text and that
 * moving or wiping an opening zeroes its amount and secrets.
 */
#include "tessal/core/note_opening.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "test_support.hpp"

namespace tessal {
namespace {

using Kind = NoteOpeningError::Kind;

std::array<std::uint8_t, 32> filled(std::uint8_t value) {
  std::array<std::uint8_t, 32> bytes{};
  bytes.fill(value);
  return bytes;
}

// Copies the serialized opening into a vector so cases can compare it, trim it, extend it or
// overwrite single bytes.
std::vector<std::uint8_t> opening_bytes(uint128 amount, const std::array<std::uint8_t, 32>& blinding,
                                        const std::array<std::uint8_t, 32>& spend) {
  const SerializedNoteOpening serialized = serialize_note_opening(amount, blinding, spend);
  return {serialized.bytes().begin(), serialized.bytes().end()};
}

TEST(NoteOpening, SerializedLayout) {
  const auto bytes = opening_bytes(0x0102, filled(0xaa), filled(0xbb));
  ASSERT_EQ(bytes.size(), 86u);
  // The first 22 bytes are the header and the amount; 0x0102 shows up as the last two bytes of the
  // 16-byte big-endian field.
  EXPECT_EQ(test::to_hex(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 22)),
            "54534c4f0001"
            "00000000000000000000000000000102");
  // These check the first and last byte of each 32-byte secret, which pins the field boundaries at
  // 22/53 and 54/85.
  EXPECT_EQ(bytes[22], 0xaa);
  EXPECT_EQ(bytes[53], 0xaa);
  EXPECT_EQ(bytes[54], 0xbb);
  EXPECT_EQ(bytes[85], 0xbb);
}

TEST(NoteOpening, ParseThenSerializeGivesBackTheInput) {
  // The largest accepted amount must survive parsing and serialize back to identical bytes.
  const auto input = opening_bytes(kMaxNoteAmount, filled(0x11), filled(0x22));
  auto parsed = parse_note_opening(input);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_TRUE(parsed->amount == kMaxNoteAmount);
  EXPECT_EQ(parsed->blinding_factor, filled(0x11));
  EXPECT_EQ(parsed->spend_secret, filled(0x22));
  EXPECT_EQ(opening_bytes(parsed->amount, parsed->blinding_factor, parsed->spend_secret), input);
}

struct ParseCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::optional<NoteOpeningError> expected;  // nothing: accepted
};

// Takes the bytes by value, so every case mutates its own copy and valid stays intact.
std::vector<std::uint8_t> with_byte(std::vector<std::uint8_t> bytes, std::size_t index, std::uint8_t value) {
  bytes[index] = value;
  return bytes;
}

TEST(NoteOpening, ParserChecksInOrder) {
  const auto valid = opening_bytes(1, filled(1), filled(2));
  // Only the last byte is non-zero, and the case is accepted, so the zero check looks past the
  // leading bytes.
  std::array<std::uint8_t, 32> one_byte_blinding{};
  one_byte_blinding[31] = 1;
  auto short_input = valid;
  short_input.pop_back();
  auto long_input = valid;
  long_input.push_back(0);
  const uint128 limit = kMaxNoteAmount;
  // Accepted amounts run from 1 up to kMaxNoteAmount. The later cases also fix that the amount is
  // checked before the zero secrets and the blinding factor before the spend secret, as "amount 0
  // and zero secrets" and "both secrets zero" show.
  const std::vector<ParseCase> cases = {
      {"amount 1", valid, std::nullopt},
      {"amount at the limit", opening_bytes(limit, filled(1), filled(2)), std::nullopt},
      {"one non-zero blinding byte", opening_bytes(5, one_byte_blinding, filled(2)), std::nullopt},
      {"85 bytes", short_input, NoteOpeningError::invalid_length(85)},
      {"87 bytes", long_input, NoteOpeningError::invalid_length(87)},
      {"empty", {}, NoteOpeningError::invalid_length(0)},
      // Length before magic, magic before version, version before amount.
      {"bad magic", with_byte(valid, 3, 'P'), NoteOpeningError::of(Kind::InvalidMagic)},
      {"bad magic and version", with_byte(with_byte(valid, 0, 0), 5, 2), NoteOpeningError::of(Kind::InvalidMagic)},
      {"version 2", with_byte(valid, 5, 2), NoteOpeningError::unsupported_version(2)},
      {"version 0x0101", with_byte(valid, 4, 1), NoteOpeningError::unsupported_version(0x0101)},
      {"version 2 with amount 0", with_byte(opening_bytes(0, filled(1), filled(2)), 5, 2),
       NoteOpeningError::unsupported_version(2)},
      {"amount 0", opening_bytes(0, filled(1), filled(2)), NoteOpeningError::of(Kind::AmountOutOfRange)},
      {"amount limit + 1", opening_bytes(limit + 1, filled(1), filled(2)),
       NoteOpeningError::of(Kind::AmountOutOfRange)},
      {"amount with the top bit set", opening_bytes(static_cast<uint128>(1) << 127, filled(1), filled(2)),
       NoteOpeningError::of(Kind::AmountOutOfRange)},
      {"amount 2^64 * 2^10", opening_bytes(static_cast<uint128>(1) << 74, filled(1), filled(2)),
       NoteOpeningError::of(Kind::AmountOutOfRange)},
      {"amount 0 and zero secrets", opening_bytes(0, filled(0), filled(0)),
       NoteOpeningError::of(Kind::AmountOutOfRange)},
      {"zero blinding", opening_bytes(1, filled(0), filled(2)), NoteOpeningError::of(Kind::ZeroBlinding)},
      {"zero spend secret", opening_bytes(1, filled(1), filled(0)), NoteOpeningError::of(Kind::ZeroSpendSecret)},
      {"both secrets zero", opening_bytes(1, filled(0), filled(0)), NoteOpeningError::of(Kind::ZeroBlinding)},
  };
  // With no expected error the case must parse; otherwise the parse must fail with exactly that
  // error, including any length or version it carries.
  for (const ParseCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    const auto result = parse_note_opening(test_case.bytes);
    if (!test_case.expected) {
      EXPECT_TRUE(result.has_value());
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), *test_case.expected);
    }
  }
}

TEST(NoteOpening, ErrorTexts) {
  const std::vector<std::pair<NoteOpeningError, std::string>> cases = {
      {NoteOpeningError::of(Kind::RandomnessUnavailable), "operating-system randomness is unavailable"},
      {NoteOpeningError::of(Kind::AmountOutOfRange), "private note amount must be within the TSL supply limit"},
      {NoteOpeningError::invalid_length(85), "private note opening must be 86 bytes, got 85"},
      {NoteOpeningError::invalid_length(87), "private note opening must be 86 bytes, got 87"},
      {NoteOpeningError::of(Kind::InvalidMagic), "invalid private note opening magic"},
      {NoteOpeningError::unsupported_version(2), "unsupported private note opening version 2"},
      {NoteOpeningError::of(Kind::EncodingInvalid), "invalid private note opening encoding"},
      {NoteOpeningError::of(Kind::ZeroBlinding), "private note blinding factor is zero"},
      {NoteOpeningError::of(Kind::ZeroSpendSecret), "private note spend secret is zero"},
  };
  // Each kind and payload renders to a fixed sentence, and invalid_length puts the actual byte
  // count into it.
  for (const auto& [error, text] : cases) EXPECT_EQ(render(error), text);
  EXPECT_EQ(static_cast<int>(Kind::ZeroSpendSecret), 7);  // eight variants in declaration order
}

// Moving an opening zeroes the source. wipe_opening_secrets zeroes the amount and both secrets in
// place, and wipe_serialized_opening zeroes all 86 serialized bytes.
TEST(NoteOpening, WipesAndMovesClearSecrets) {
  NoteOpening opening;
  opening.amount = 7;
  opening.blinding_factor = filled(3);
  opening.spend_secret = filled(4);
  NoteOpening moved(std::move(opening));
  EXPECT_TRUE(moved.amount == 7);
  EXPECT_TRUE(opening.amount == 0);  // NOLINT(bugprone-use-after-move): the move wipes the source
  EXPECT_EQ(opening.blinding_factor, filled(0));
  EXPECT_EQ(opening.spend_secret, filled(0));

  wipe_opening_secrets(moved);
  EXPECT_TRUE(moved.amount == 0);
  EXPECT_EQ(moved.blinding_factor, filled(0));
  EXPECT_EQ(moved.spend_secret, filled(0));

  SerializedNoteOpening serialized = serialize_note_opening(9, filled(5), filled(6));
  wipe_serialized_opening(serialized.bytes());
  for (std::uint8_t byte : serialized.bytes()) EXPECT_EQ(byte, 0);
}

}  // namespace
}  // namespace tessal
