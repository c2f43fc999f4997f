/*
 * Table tests for the text helpers: strict UTF-8 validation, trimming of Unicode white space,
 * unsigned decimal parsing under a ceiling, fixed-length hex checks and comparison that folds
 * ASCII case only. Each table pairs an input with the one result it must give, and a failure
 * prints the input so the case is named.
 */
#include "text_rules.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tessal::node {
namespace {

// Strict means overlong forms, encoded surrogates, code points above U+10FFFF, five-byte forms and
// truncated sequences are all refused, while NUL is accepted.
TEST(TextRules, Utf8ValidityFollowsTheStrictDefinition) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"HTTP/1.1 200 OK", true},
      {"\xD0\xBE\xD0\xBA", true},           // "ок"
      {"\xE2\x82\xAC", true},               // U+20AC
      {"\xF0\x9F\x98\x80", true},           // U+1F600
      {"\xF4\x8F\xBF\xBF", true},           // U+10FFFF
      {std::string("a\0b", 3), true},       // NUL is a valid code point
      {"\x80", false},                      // stray continuation byte
      {"\xC0\xAF", false},                  // overlong "/"
      {"\xE0\x80\xAF", false},              // overlong, three bytes
      {"\xED\xA0\x80", false},              // encoded surrogate U+D800
      {"\xF4\x90\x80\x80", false},          // above U+10FFFF
      {"\xF8\x88\x80\x80\x80", false},      // five-byte form
      {"\xFF", false},
      {"\xD0", false},                      // truncated at the end
      {"\xE2\x82" "A", false},              // truncated before ASCII
  };
  for (const Case& test : cases) {
    // PrintToString escapes the raw bytes so an invalid sequence stays readable in the failure.
    EXPECT_EQ(is_valid_utf8(test.text), test.valid) << testing::PrintToString(test.text);
  }
}

// Only code points that count as white space are trimmed, and only at the ends; U+200B stays, and
// an all-blank text trims to empty.
TEST(TextRules, TrimsUnicodeWhiteSpaceAtBothEndsOnly) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  const Case cases[] = {
      {"  42\t", "42"},
      {"\xC2\xA0" "42" "\xE3\x80\x80", "42"},          // U+00A0 and U+3000
      {"\xE2\x80\xA8\xC2\x85" "4 2" "\x0B\x0C", "4 2"},  // U+2028, U+0085, VT, FF; inner blank kept
      {"\xE2\x80\x8B" "42", "\xE2\x80\x8B" "42"},     // U+200B is not white space
      {" \xD0\xBE ", "\xD0\xBE"},
      {"   ", ""},
      {"", ""},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(trim_unicode_white_space(test.text), test.trimmed) << testing::PrintToString(test.text);
  }
}

// Leading zeros are fine and "000200" still fits under 65535. One plus is allowed, but any minus
// (even "-0"), blank, exponent or non-ASCII digit is refused. "18446744073709551616" is the
// maximum plus one and must be refused, not wrapped.
TEST(TextRules, UnsignedDecimalsTakeAnOptionalPlusAndRespectTheMaximum) {
  constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::string text;
    std::uint64_t maximum;
    std::optional<std::uint64_t> value;
  };
  const Case cases[] = {
      {"0", kMax64, 0},
      {"+200", 65535, 200},
      {"000200", 65535, 200},
      {"65535", 65535, 65535},
      {"65536", 65535, std::nullopt},
      {"18446744073709551615", kMax64, kMax64},
      {"18446744073709551616", kMax64, std::nullopt},
      {"99999999999999999999999", kMax64, std::nullopt},
      {"", kMax64, std::nullopt},
      {"+", kMax64, std::nullopt},
      {"++1", kMax64, std::nullopt},
      {"-1", kMax64, std::nullopt},
      {"-0", kMax64, std::nullopt},
      {" 1", kMax64, std::nullopt},
      {"1 ", kMax64, std::nullopt},
      {"1e3", kMax64, std::nullopt},
      {"\xD9\xA1", kMax64, std::nullopt},  // ARABIC-INDIC DIGIT ONE
  };
  for (const Case& test : cases) {
    // Comparing optionals also checks that refusal gives nullopt rather than some value.
    EXPECT_EQ(parse_unsigned_decimal(test.text, test.maximum), test.value) << test.text;
  }
}

// The length must match exactly, so the same 22 digits fail at 21 and at 23.
TEST(TextRules, HexTextNeedsTheExactLengthAndHexDigitsOfEitherCase) {
  EXPECT_TRUE(is_hex_text("0123456789abcdefABCDEF", 22));
  EXPECT_FALSE(is_hex_text("0123456789abcdefABCDEF", 21));
  EXPECT_FALSE(is_hex_text("0123456789abcdefABCDEF", 23));
  EXPECT_FALSE(is_hex_text("00g0", 4));
  EXPECT_FALSE(is_hex_text("00 0", 4));
  // An empty text asked to be of length 0 counts as hex.
  EXPECT_TRUE(is_hex_text("", 0));
}

// Only A-Z fold to a-z; a trailing blank makes the lengths differ, and so the texts differ.
TEST(TextRules, CaseFoldingTouchesOnlyAsciiLetters) {
  EXPECT_TRUE(equals_ascii_case_folded("Content-LENGTH", "content-length"));
  EXPECT_FALSE(equals_ascii_case_folded("content-length ", "content-length"));
  EXPECT_FALSE(equals_ascii_case_folded("\xD0\x9E", "\xD0\xBE"));  // Cyrillic О / о stay apart
  EXPECT_FALSE(equals_ascii_case_folded("[", "{"));                // 0x5B is not 'z' + 1 folded
}

}  // namespace
}  // namespace tessal::node
