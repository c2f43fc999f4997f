/*
 * Checks the conversions between UTF-16 and UTF-8 in both directions. Table rows cover well-formed
 * text, the value at each UTF-8 length boundary, and the ill-formed inputs that must become
 * replacement marks. A last test sends well-formed text through both conversions and expects it
 * back unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "tessal/platform/utf16_text.hpp"

namespace tessal::platform {
namespace {

// Rows cover empty input, the top value of each UTF-8 length and unpaired surrogates in each
// position; a high surrogate followed by a pair gives one mark and then the pair converted whole.
TEST(Utf16Text, ToUtf8ShowsEachUnpairedSurrogateAsOneReplacement) {
  const struct {
    std::u16string wide;
    std::string narrow;
  } cases[] = {
      {u"C:\\w\\a.tslw", "C:\\w\\a.tslw"},
      {u"", ""},
      {u"\u043A\u043E\u0448", "\xD0\xBA\xD0\xBE\xD1\x88"},                           // Cyrillic
      {u"\u20AC", "\xE2\x82\xAC"},                                                    // three bytes
      {u"\U0001F600", "\xF0\x9F\x98\x80"},                                            // a pair
      {std::u16string(1, u'\xD800'), "\xEF\xBF\xBD"},                                 // lone high
      {std::u16string(1, u'\xDC00'), "\xEF\xBF\xBD"},                                 // lone low
      {std::u16string{u'a', u'\xD83D', u'b'}, "a\xEF\xBF\xBD" "b"},                   // high, then no low
      {std::u16string{u'\xDE00', u'\xD83D'}, "\xEF\xBF\xBD\xEF\xBF\xBD"},             // low before high
      {std::u16string{u'\xD83D', u'\xD83D', u'\xDE00'}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},  // high, then a pair
      {std::u16string(1, u'\x7F'), "\x7F"},
      {std::u16string(1, u'\x80'), "\xC2\x80"},
      {std::u16string(1, u'\x7FF'), "\xDF\xBF"},
      {std::u16string(1, u'\x800'), "\xE0\xA0\x80"},
      {std::u16string(1, u'\xFFFF'), "\xEF\xBF\xBF"},
      {std::u16string{u'\xDBFF', u'\xDFFF'}, "\xF4\x8F\xBF\xBF"},                     // U+10FFFF
  };
  for (const auto& row : cases) EXPECT_EQ(utf16_to_utf8(row.wide), row.narrow) << row.narrow;
}

// The number of marks in each row shows how many parts an ill-formed input splits into; a cut-off
// sequence followed by a valid byte gives one mark and keeps that byte.
TEST(Utf16Text, ToUtf16ReplacesEachIllFormedPartOnce) {
  const struct {
    std::string narrow;
    std::u16string wide;
  } cases[] = {
      {"C:\\w\\a.tslw", u"C:\\w\\a.tslw"},
      {"\xD0\xBA\xD0\xBE\xD1\x88", u"\u043A\u043E\u0448"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xF4\x8F\xBF\xBF", std::u16string{u'\xDBFF', u'\xDFFF'}},
      {"a\xFF" "b", u"a\uFFFDb"},
      {"\xE2\x82", u"\uFFFD"},                      // cut-off sequence: one mark
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},      // an encoded surrogate is no character
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                // overlong
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\xE2\x82x", u"\uFFFDx"},
  };
  for (const auto& row : cases) EXPECT_EQ(utf8_to_utf16(row.narrow), row.wide) << row.narrow;
}

TEST(Utf16Text, WellFormedTextGoesThereAndBack) {
  const std::string text = "Tessal \xD0\x9A\xD0\xBE\xD1\x88\xD0\xB5\xD0\xBB\xD1\x91\xD0\xBA \xF0\x9F\x94\x91 \xE2\x82\xAC";
  // Only well-formed text survives the round trip, since replacement marks cannot be undone.
  EXPECT_EQ(utf16_to_utf8(utf8_to_utf16(text)), text);
}

}  // namespace
}  // namespace tessal::platform
