#include "tessal/core/secure_memory.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "tessal/core/constant_time.hpp"

namespace tessal {
namespace {

TEST(SecureMemory, WipeZeroesEveryByte) {
  std::array<std::uint8_t, 32> secret{};
  secret.fill(0xab);
  wipe_secret_32(secret);
  for (auto byte : secret) EXPECT_EQ(byte, 0);
}

TEST(SecureMemory, SecretArrayMoveWipesTheSource) {
  std::array<std::uint8_t, 4> raw{1, 2, 3, 4};
  SecretArray<4> a(raw);
  SecretArray<4> b(std::move(a));
  EXPECT_EQ(b.bytes()[3], 4);
  for (auto byte : a.bytes()) EXPECT_EQ(byte, 0);  // NOLINT(bugprone-use-after-move): moved-from state is defined
}

// The allocator wipes a block before it goes back to the heap. We look at the
// block through a hook allocator that records what it sees at deallocation.
struct Recorded {
  static inline std::vector<std::uint8_t> seen;
};

template <class T>
struct InspectingAllocator : SecureAllocator<T> {
  using value_type = T;
  InspectingAllocator() = default;
  template <class U>
  InspectingAllocator(const InspectingAllocator<U>&) {}
  void deallocate(T* pointer, std::size_t count) noexcept {
    secure_wipe(pointer, count * sizeof(T));
    Recorded::seen.assign(reinterpret_cast<std::uint8_t*>(pointer), reinterpret_cast<std::uint8_t*>(pointer + count));
    std::allocator<T>{}.deallocate(pointer, count);
  }
  template <class U>
  bool operator==(const InspectingAllocator<U>&) const noexcept {
    return true;
  }
};

TEST(SecureMemory, GrowingBufferLeavesNoStaleCopy) {
  std::vector<std::uint8_t, InspectingAllocator<std::uint8_t>> buffer;
  buffer.reserve(4);
  buffer.assign({9, 9, 9, 9});
  buffer.push_back(9);  // reallocates; the old block is released
  ASSERT_EQ(Recorded::seen.size(), 4u);
  for (auto byte : Recorded::seen) EXPECT_EQ(byte, 0);
}

TEST(ConstantTime, EqualComparesLengthAndEveryByte) {
  const std::uint8_t a[] = {1, 2, 3};
  const std::uint8_t b[] = {1, 2, 4};
  EXPECT_TRUE(ct::equal(a, a));
  EXPECT_FALSE(ct::equal(a, b));
  EXPECT_FALSE(ct::equal(std::span(a, 2), std::span(a, 3)));
  EXPECT_EQ(ct::select(1, 10, 20), 10u);
  EXPECT_EQ(ct::select(0, 10, 20), 20u);
}

}  // namespace
}  // namespace tessal
