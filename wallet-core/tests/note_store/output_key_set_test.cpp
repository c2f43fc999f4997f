/*
 * Tests OutputKeySet, a set of output keys where each key is an output id plus an output index.
 * Insert returns an optional outcome of Inserted or AlreadyPresent, and contains matches only the
 * exact id and index pair. Reserve must keep the keys already stored, and a moved-from set must
 * act as an empty set that can still be used.
 */
#include "tessal/core/output_key_set.hpp"

#include <gtest/gtest.h>

namespace tessal {
namespace {

// Writes the id big-endian into bytes 28 to 31 of output_id, so distinct ids give distinct output
// ids; the leading 28 bytes keep OutputKey's default.
OutputKey key(std::uint32_t id, std::uint32_t index) {
  OutputKey result;
  store_be32(result.output_id.data() + 28, id);
  result.output_index = index;
  return result;
}

TEST(OutputKeySet, FindsEveryInsertedKeyAndRefusesRepeats) {
  OutputKeySet set;
  EXPECT_FALSE(set.contains(key(1, 0)));  // empty, nothing allocated
  for (std::uint32_t i = 0; i < 5000; ++i) {
    auto inserted = set.insert(key(i, i % 4));
    ASSERT_TRUE(inserted.has_value());
    ASSERT_EQ(*inserted, InsertOutcome::Inserted);
  }
  EXPECT_EQ(set.size(), 5000u);
  for (std::uint32_t i = 0; i < 5000; ++i) {
    ASSERT_TRUE(set.contains(key(i, i % 4)));
    ASSERT_FALSE(set.contains(key(i, i % 4 + 1)));  // same id, other index: another key
    ASSERT_EQ(*set.insert(key(i, i % 4)), InsertOutcome::AlreadyPresent);
  }
  EXPECT_EQ(set.size(), 5000u);
}

TEST(OutputKeySet, ReserveKeepsKeysAndMovedFromSetIsEmpty) {
  OutputKeySet set;
  ASSERT_EQ(*set.insert(key(7, 1)), InsertOutcome::Inserted);
  ASSERT_TRUE(set.reserve(70'000).has_value());
  EXPECT_GE(set.reserved(), 70'000u);
  EXPECT_TRUE(set.contains(key(7, 1)));

  OutputKeySet moved(std::move(set));
  EXPECT_TRUE(moved.contains(key(7, 1)));
  EXPECT_EQ(set.size(), 0u);  // NOLINT(bugprone-use-after-move)
  EXPECT_FALSE(set.contains(key(7, 1)));
  ASSERT_EQ(*set.insert(key(7, 1)), InsertOutcome::Inserted);
  EXPECT_EQ(set.size(), 1u);
}

}  // namespace
}  // namespace tessal
