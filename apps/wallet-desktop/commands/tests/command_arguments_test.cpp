// Reading arguments: the moves that leave no copy of a secret behind, and the
// walk that wipes what remains of a call's arguments.
#include <gtest/gtest.h>

#include <algorithm>

#include "tessal/commands/command_arguments.hpp"

namespace tessal::commands {
namespace {

using nlohmann::json;

// Checks every byte up to a size the caller gives, which may be a capacity beyond the string's
// length.
bool all_zero(const char* data, std::size_t size) {
  return std::all_of(data, data + size, [](char c) { return c == '\0'; });
}

TEST(CommandArguments, SecretTakesTheBufferAndWipesWhatTheMoveLeaves) {
  for (const std::string& password : {std::string("short"), std::string(200, 'p')}) {
    json arguments = {{"password", password}};
    // A reference into the JSON's own string, so its buffer can be inspected after secret() has
    // taken the value.
    std::string& held = arguments["password"].get_ref<std::string&>();
    const char* before = held.data();
    // secret() empties the JSON entry; the returned secret is the only copy left holding the text.
    auto secret = CommandArguments(arguments, "open_wallet").secret("password");
    ASSERT_TRUE(secret);
    EXPECT_EQ(secret->view(), password);
    // A long text's buffer moved over; a short one's bytes were copied out of
    // the string's own storage, which now holds zeros.
    if (password.size() > 15) {
      EXPECT_EQ(secret->view().data(), before);
    }
    EXPECT_TRUE(held.empty());
    // The capacity is checked, not the size, since the size is already 0: every byte the string
    // still owns must be zero.
    EXPECT_TRUE(all_zero(held.data(), held.capacity())) << password.size();
  }
}

TEST(CommandArguments, TextIsMovedOutAndKeysAreCaseSensitive) {
  json arguments = {{"path", std::string(40, 'x')}, {"Path", "other"}};
  CommandArguments reader(arguments, "wallet_file_status");
  const auto path = reader.text("path");
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, std::string(40, 'x'));
  EXPECT_EQ(arguments["path"], "");
  // Lookup is exact-case: "PATH" matches neither "path" nor "Path" and reads as a missing key, not
  // a type error.
  EXPECT_EQ(reader.text("PATH").error(),
            "invalid args `PATH` for command `wallet_file_status`: command wallet_file_status missing required key PATH");
}

TEST(CommandArguments, ByteValues) {
  const struct {
    json record;
    std::vector<std::uint8_t> bytes;  // when accepted
    const char* reason;               // nullptr: accepted
  } rows[] = {
      {json::array(), {}, nullptr},
      {json::array({0, 1, 254, 255}), {0, 1, 254, 255}, nullptr},
      {json::array({256}), {}, "invalid value: integer 256 at index 0, expected an integer from 0 to 255"},
      {json::array({0, 18446744073709551615u}), {},
       "invalid value: integer 18446744073709551615 at index 1, expected an integer from 0 to 255"},
      {json::array({-9223372036854775807 - 1}), {},
       "invalid value: integer -9223372036854775808 at index 0, expected an integer from 0 to 255"},
      {json::array({255.0}), {}, "invalid type: floating point number at index 0, expected an integer from 0 to 255"},
      {json::array({false}), {}, "invalid type: boolean at index 0, expected an integer from 0 to 255"},
      {json::array({nullptr}), {}, "invalid type: null at index 0, expected an integer from 0 to 255"},
      {json::array({json::array({1})}), {}, "invalid type: sequence at index 0, expected an integer from 0 to 255"},
      {json::object(), {}, "invalid type: map, expected a sequence of integers from 0 to 255"},
      {json(7), {}, "invalid type: integer, expected a sequence of integers from 0 to 255"},
  };
  // Each error names the first bad element's index, e.g. {0, 18446744073709551615} fails at index
  // 1 because 0 is accepted.
  for (const auto& row : rows) {
    json arguments = {{"record", row.record}};
    const auto bytes = CommandArguments(arguments, "save_receive_address_record").bytes("record");
    if (row.reason) {
      ASSERT_FALSE(bytes) << row.record;
      EXPECT_EQ(bytes.error(),
                std::string("invalid args `record` for command `save_receive_address_record`: ") + row.reason);
    } else {
      ASSERT_TRUE(bytes) << row.record;
      EXPECT_EQ(*bytes, row.bytes);
    }
  }
  // A signed integer that is in range counts as a byte too.
  json signed_arguments = {{"record", json::array({json(std::int64_t{7})})}};
  // Makes sure the element is really stored as a signed integer, so the next check exercises the
  // in-range signed case.
  ASSERT_EQ(signed_arguments["record"][0].type(), json::value_t::number_integer);
  EXPECT_EQ(CommandArguments(signed_arguments, "c").bytes("record").value(), std::vector<std::uint8_t>{7});
}

TEST(CommandArguments, MissingWhenTheArgumentsAreNoObject) {
  // Null, an array (even one holding "path"), a string and a number all read as a missing key
  // rather than a wrong type.
  for (json arguments : {json(), json::array({"path"}), json("path"), json(1)}) {
    EXPECT_EQ(CommandArguments(arguments, "open_wallet").text("path").error(),
              "invalid args `path` for command `open_wallet`: command open_wallet missing required key path")
        << arguments;
  }
}

TEST(WipeJsonStrings, EveryStringAtAnyDepthIsZeroed) {
  json value = {{"password", std::string(64, 'a')},
                {"nested", {{"phrase", "short"}, {"list", json::array({std::string(30, 'b'), 5, "c"})}}}};
  // Pointer and capacity are taken before the wipe, so the check can show the same buffers were
  // zeroed in place rather than replaced.
  struct Seen {
    const char* data;
    std::size_t capacity;
  };
  std::vector<Seen> seen;
  std::vector<std::string*> strings = {
      &value["password"].get_ref<std::string&>(), &value["nested"]["phrase"].get_ref<std::string&>(),
      &value["nested"]["list"][0].get_ref<std::string&>(), &value["nested"]["list"][2].get_ref<std::string&>()};
  for (auto* text : strings) seen.push_back({text->data(), text->capacity()});
  wipe_json_strings(value);
  for (std::size_t index = 0; index < strings.size(); ++index) {
    EXPECT_TRUE(strings[index]->empty());
    // The buffers are still the strings' own, now zeroed.
    EXPECT_EQ(strings[index]->data(), seen[index].data);
    EXPECT_TRUE(all_zero(seen[index].data, seen[index].capacity)) << index;
  }
  // Non-string values and the object's keys are left as they were; only string values are wiped.
  EXPECT_EQ(value["nested"]["list"][1], 5);
  EXPECT_TRUE(value.contains("password"));
}

TEST(WipeJsonStrings, DeepNestingDoesNotExhaustTheStack) {
  // 200,000 nested arrays around one string: the wipe is expected to reach the string without
  // exhausting the stack at that depth.
  constexpr int kDepth = 200'000;
  std::string text(kDepth, '[');
  text += "\"secret\"";
  text += std::string(kDepth, ']');
  json value = json::parse(text);
  wipe_json_strings(value);
  const json* innermost = &value;
  while (innermost->is_array()) innermost = &innermost->front();
  EXPECT_EQ(*innermost, "");
}

}  // namespace
}  // namespace tessal::commands
