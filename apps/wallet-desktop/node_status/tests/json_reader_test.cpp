/*
 * Table tests of JsonCursor. One checks that skip_value followed by at_end accepts exactly the
 * texts the cases mark valid. The other checks that read_string decodes escapes, surrogate pairs
 * and raw UTF-8 into bytes, and returns JsonBodyError::Malformed for every broken string. Each
 * failing case prints its input so the broken one is named.
 */
#include "json_reader.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tessal::node {
namespace {

// The whole text is one JSON value with white space around it.
bool is_one_json_value(std::string_view text) {
  JsonCursor cursor(text);
  // Both checks are needed: skip_value alone stops after the first value, so "[1] [2]" is refused
  // only because at_end then sees the second array.
  return cursor.skip_value().has_value() && cursor.at_end();
}

TEST(JsonReader, SkipsExactlyTheJsonGrammar) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"0", true},
      {"-0", true},
      {"-12.5e+10", true},
      {"1E-7", true},
      {"01", false},
      {"1.", false},
      {".5", false},
      {"+1", false},
      {"-", false},
      {"1e", false},
      {"0x10", false},
      {"true", true},
      {"tru", false},
      {"True", false},
      {"nul", false},
      {"null", true},
      {" \t\r\n[] \n", true},
      {"{}", true},
      {"{\"a\":[1,{\"b\":null},\"}\"],\"c\":{}}", true},
      {"[1,]", false},
      {"[,1]", false},
      {"{\"a\":1,}", false},
      {"{\"a\" 1}", false},
      {"{1:2}", false},
      {"{\"a\":1", false},
      {"[[[[", false},
      {"[1] [2]", false},
      {"\xEF\xBB\xBF{}", false},        // a byte-order mark is not white space
      {std::string("{}\0", 3), false},  // nor is a zero byte
      {"\x0B{}", false},                // nor vertical tab
      {"", false},
      {"   ", false},
      {std::string(20000, '[') + std::string(20000, ']'), true},  // depth costs heap, not stack
  };
  for (const Case& test : cases) {
    // The substr(0, 40) keeps the 40000-byte nesting case from flooding the failure message.
    EXPECT_EQ(is_one_json_value(test.text), test.valid) << testing::PrintToString(test.text.substr(0, 40));
  }
}

TEST(JsonReader, DecodesStringsAndRefusesBrokenOnes) {
  struct Case {
    std::string text;
    // nullopt marks a string that must be refused.
    std::optional<std::string> decoded;
  };
  const Case cases[] = {
      {R"("plain")", "plain"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\u0000")", std::string("\0", 1)},
      {"\"\xD0\xBE\xD0\xBA\"", "\xD0\xBE\xD0\xBA"},
      {R"("\ud83d")", std::nullopt},         // lone high surrogate
      {R"("\ud83dx")", std::nullopt},
      {R"("\ud83d\u0041")", std::nullopt},   // high surrogate, then no low one
      {R"("\ude00")", std::nullopt},         // lone low surrogate
      {R"("\u12")", std::nullopt},
      {R"("\u12G4")", std::nullopt},
      {R"("\x41")", std::nullopt},
      {R"("\')", std::nullopt},
      {"\"tab\there\"", std::nullopt},       // raw control character
      {"\"\xC0\xAF\"", std::nullopt},        // overlong UTF-8
      {"\"\xED\xA0\x80\"", std::nullopt},    // encoded surrogate
      {"\"open", std::nullopt},
      {"\"ends in backslash\\", std::nullopt},
  };
  for (const Case& test : cases) {
    JsonCursor cursor(test.text);
    const auto decoded = cursor.read_string();
    if (test.decoded) {
      ASSERT_TRUE(decoded.has_value()) << test.text;
      EXPECT_EQ(*decoded, *test.decoded) << test.text;
      // A decoded string must also have consumed its whole literal, closing quote included, with
      // nothing left over.
      EXPECT_TRUE(cursor.at_end()) << test.text;
    } else {
      // Every refused string must give this exact Malformed error, not merely some failure.
      EXPECT_EQ(decoded, fail(JsonBodyError::Malformed)) << test.text;
    }
  }
}

}  // namespace
}  // namespace tessal::node
