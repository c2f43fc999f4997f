// The shell's buffers of a call's arguments and answer are wiped before their
// memory is released.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstring>

#include "bridge_buffers.hpp"

namespace tessal::shell {
namespace {

using commands::CommandReply;
using nlohmann::json;

bool all_zero(const char* data, std::size_t size) {
  return std::all_of(data, data + size, [](char c) { return c == 0; });
}

// What the release function saw of the block it was given.
struct Released {
  int calls = 0;
  bool zero = false;
};
// Shared by check_and_free and the tests; it is reset before each case that counts releases.
Released released;

void check_and_free(void* block) {
  ++released.calls;
  // malloc_usable_size can exceed the requested size, so the check covers every byte of the block,
  // read before it is freed.
  released.zero = all_zero(static_cast<const char*>(block), ::malloc_usable_size(block));
  std::free(block);
}

TEST(ReceivedText, TheWholeBlockIsWipedBeforeItIsReleased) {
  for (const std::size_t spare : {std::size_t{0}, std::size_t{100}}) {
    const std::string text = R"({"command":"wallet_create","args":{"password":"hunter2 hunter2"}})";
    auto* block = static_cast<char*>(std::malloc(text.size() + 1 + spare));
    ASSERT_NE(block, nullptr);
    // Bytes past the NUL hold 'x', so the test passes only if the wipe reaches beyond the text's
    // terminator.
    std::memset(block, 'x', text.size() + 1 + spare);  // spare bytes with old content
    std::memcpy(block, text.c_str(), text.size() + 1);
    released = {};
    {
      const ReceivedText received(block, check_and_free);
      EXPECT_EQ(received.view(), text);
      EXPECT_EQ(released.calls, 0);
    }
    EXPECT_EQ(released.calls, 1) << spare;
    EXPECT_TRUE(released.zero) << spare;
  }
}

// A null block gives an empty view, and the release function must not be called for it.
TEST(ReceivedText, NothingHandedOverIsAnEmptyTextAndNothingToRelease) {
  released = {};
  {
    const ReceivedText received(nullptr, check_and_free);
    EXPECT_EQ(received.view(), "");
  }
  EXPECT_EQ(released.calls, 0);
}

TEST(ReplyWipe, TheReplysTextIsWipedOverItsCapacityInItsOwnBuffer) {
  for (const std::string& text : {std::string("\"short\""), std::string(200, 'w')}) {
    CommandReply reply{CommandReply::Outcome::Success, text};
    // Capacity beyond the size makes the test require a wipe over the whole capacity, not just the
    // characters in use.
    reply.json.reserve(300);  // spare capacity too
    const char* data = reply.json.data();
    const std::size_t capacity = reply.json.capacity();
    { const ReplyWipe release(reply); }
    EXPECT_TRUE(reply.json.empty());
    // An unchanged data pointer shows the bytes were zeroed in place, not left behind in a block
    // that was swapped away.
    EXPECT_EQ(reply.json.data(), data);  // still the reply's own block, now zeroed
    EXPECT_TRUE(all_zero(data, capacity)) << text.size();
  }
}

TEST(ArgumentsWipe, EveryStringOfTheArgumentsIsWipedInItsOwnBuffer) {
  json arguments = {{"password", std::string(40, 'p')}, {"words", json::array({std::string(30, 'w'), 7})}};
  std::string& password = arguments["password"].get_ref<std::string&>();
  std::string& word = arguments["words"][0].get_ref<std::string&>();
  const char* password_data = password.data();
  const char* word_data = word.data();
  { const ArgumentsWipe release(arguments); }
  EXPECT_TRUE(password.empty());
  EXPECT_TRUE(all_zero(password_data, 40));
  EXPECT_TRUE(all_zero(word_data, 30));
  // A string nested inside an array is wiped too, while the non-string element keeps its value.
  EXPECT_EQ(arguments["words"][1], 7);
}

}  // namespace
}  // namespace tessal::shell
