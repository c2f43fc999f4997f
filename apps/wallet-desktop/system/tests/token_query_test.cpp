/*
 * Tests the two-call size-then-read pattern behind token queries. query_information first calls
 * with no buffer and length 0 to learn the needed size. It stops if answer_words refuses that
 * size, otherwise it reads into a vector of whole 64-bit words. first_dword reads the leading
 * 32-bit value of an answer and gives nothing when there is none.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "token_query.hpp"

namespace tessal::system::token {
namespace {

// The word count is the byte count rounded up to 8-byte words: 9 gives 2, 17 gives 3 and 65,536
// gives 8192. Zero and anything past 65,536 give no size.
TEST(TokenQuery, AnswerSizesInWords) {
  const struct {
    std::uint32_t needed;
    std::optional<std::size_t> words;
  } cases[] = {
      {0, std::nullopt}, {1, 1},     {4, 1},     {8, 1},         {9, 2},
      {16, 2},           {17, 3},    {65'535, 8192}, {65'536, 8192}, {65'537, std::nullopt},
      {0xFFFFFFFFu, std::nullopt},
  };
  for (const auto& row : cases) EXPECT_EQ(answer_words(row.needed), row.words) << row.needed;
}

// A stand-in for GetTokenInformation that answers `needed` on the size
// question and writes `value` at the front of the buffer on the second call.
struct FakeCall {
  FakeCall(std::uint32_t needed_bytes, bool succeeds = true, std::uint32_t written = 0)
      : needed(needed_bytes), second_succeeds(succeeds), value(written) {}

  std::uint32_t needed;
  bool second_succeeds;
  std::uint32_t value;
  std::vector<std::uint32_t> lengths_seen;
  std::vector<bool> buffer_given;

  // Like the system call, it reports the needed size on every call and fails for a null or short
  // buffer. Only a large enough buffer gets value copied to its front, and second_succeeds then
  // decides the result.
  bool operator()(void* buffer, std::uint32_t length, std::uint32_t& answer_needed) {
    lengths_seen.push_back(length);
    buffer_given.push_back(buffer != nullptr);
    answer_needed = needed;
    if (buffer == nullptr || length < needed) return false;
    std::memcpy(buffer, &value, sizeof value);
    return second_succeeds;
  }
};

// 20 bytes round up to 3 words, so the second call offers 24 bytes rather than 20.
TEST(TokenQuery, AsksForTheSizeThenReadsIntoWholeWords) {
  FakeCall fake(20, true, 7);
  auto answer = query_information(std::ref(fake));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->size(), 3u);
  EXPECT_EQ(fake.lengths_seen, (std::vector<std::uint32_t>{0, 24}));
  EXPECT_EQ(fake.buffer_given, (std::vector<bool>{false, true}));
  EXPECT_EQ(first_dword(answer), 7u);
  EXPECT_EQ((*answer)[1], 0u);  // zero-filled beyond what was written
  EXPECT_EQ((*answer)[2], 0u);
}

// A refused size ends the query after the size question, leaving a single call of length 0. The
// bound 65,536 itself is read in full.
TEST(TokenQuery, RefusesSizesOutsideTheRulesWithoutReading) {
  for (const std::uint32_t needed : {0u, 65'537u, 1'000'000u}) {
    FakeCall fake(needed);
    EXPECT_FALSE(query_information(std::ref(fake))) << needed;
    EXPECT_EQ(fake.lengths_seen, std::vector<std::uint32_t>{0}) << needed;
  }
  FakeCall largest(65'536, true, 1);
  EXPECT_TRUE(query_information(std::ref(largest)));
  EXPECT_EQ(largest.lengths_seen, (std::vector<std::uint32_t>{0, 65'536}));
}

// A read that fails after a valid size question still yields no answer.
TEST(TokenQuery, AFailedReadIsNoAnswer) {
  FakeCall fake(4, false, 1);
  EXPECT_FALSE(query_information(std::ref(fake)));
  EXPECT_EQ(first_dword(std::nullopt), std::nullopt);
  EXPECT_EQ(first_dword(std::vector<std::uint64_t>{}), std::nullopt);
}

}  // namespace
}  // namespace tessal::system::token
