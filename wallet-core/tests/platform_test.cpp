/*
 * Runs on any host: the OS random source must fill buffers with differing draws, and ScopedFault
 * must fail only the call it names, for its counted calls, and stop when it leaves scope.
 */
#include <gtest/gtest.h>

#include <array>
#include <cerrno>

#include "tessal/platform/fault_injection.hpp"
#include "tessal/platform/os_random.hpp"

namespace tessal::platform {
namespace {

TEST(OsRandom, FillsTheBuffer) {
  std::array<std::uint8_t, 64> a{}, b{};
  ASSERT_TRUE(fill_os_random(a));
  ASSERT_TRUE(fill_os_random(b));
  EXPECT_NE(a, b);
}

TEST(FaultInjection, FailsTheChosenCallOnly) {
  // Skip 1 and count 1: the first draw passes, the second fails and the third passes, so the plan
  // sees three calls.
  ScopedFault fault(PlatformCall::Random, EIO, /*skip=*/1, /*count=*/1);
  std::array<std::uint8_t, 8> buffer{};
  EXPECT_TRUE(fill_os_random(buffer));
  auto second = fill_os_random(buffer);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), RandomError::Unavailable);
  EXPECT_TRUE(fill_os_random(buffer));
  EXPECT_EQ(fault.calls_seen(), 3);
  // A plan on Random leaves Write untouched.
  EXPECT_FALSE(injected_failure(PlatformCall::Write));
}

TEST(FaultInjection, PlanEndsWithItsScope) {
  { ScopedFault fault(PlatformCall::Random, EIO, 0, 100); }
  std::array<std::uint8_t, 8> buffer{};
  EXPECT_TRUE(fill_os_random(buffer));
}

}  // namespace
}  // namespace tessal::platform
