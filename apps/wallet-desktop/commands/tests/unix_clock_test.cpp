/*
 * Tests the Unix time helpers. unix_seconds_at cuts a system_clock time down to whole seconds
 * since the epoch and refuses any time before it. current_unix_seconds must return a plausible
 * present time. address_record_window gives [now, now + 2,592,000] and refuses a now where that
 * sum would go past the uint64 maximum.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>

#include "tessal/commands/unix_clock.hpp"

namespace tessal::commands {
namespace {

using std::chrono::system_clock;

TEST(UnixClock, WholeSecondsSinceTheEpoch) {
  const struct {
    system_clock::time_point time;
    bool before_epoch;
    std::uint64_t seconds;
  } cases[] = {
      {system_clock::time_point{}, false, 0},
      {system_clock::time_point{} + std::chrono::milliseconds(999), false, 0},
      {system_clock::time_point{} + std::chrono::seconds(1'767'312'000) + std::chrono::milliseconds(700), false,
       1'767'312'000},
      {system_clock::time_point{} - std::chrono::microseconds(1), true, 0},
      {system_clock::time_point{} - std::chrono::hours(24 * 365), true, 0},
  };
  for (const auto& row : cases) {
    const auto seconds = unix_seconds_at(row.time);
    if (row.before_epoch) {
      ASSERT_FALSE(seconds);
      EXPECT_EQ(seconds.error(), "системные часы раньше начала эпохи Unix");
    } else {
      ASSERT_TRUE(seconds);
      EXPECT_EQ(*seconds, row.seconds);
    }
  }
}

TEST(UnixClock, CurrentTimeIsAfterTheClockWasWritten) {
  const auto now = current_unix_seconds();
  ASSERT_TRUE(now);
  // Only a lower bound is checked, so the test stays true as time passes.
  EXPECT_GT(*now, 1'700'000'000u);
}

TEST(UnixClock, RecordWindowIsThirtyDaysAndRefusesOverflow) {
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  const struct {
    std::uint64_t now;
    bool fits;
  } cases[] = {{0, true}, {1'767'312'000, true}, {max - 2'592'000, true}, {max - 2'591'999, false}, {max, false}};
  for (const auto& row : cases) {
    const auto window = address_record_window(row.now);
    if (!row.fits) {
      ASSERT_FALSE(window) << row.now;
      EXPECT_EQ(window.error(), "системное время выходит за допустимые пределы");
      continue;
    }
    ASSERT_TRUE(window) << row.now;
    EXPECT_EQ(window->low, row.now);
    EXPECT_EQ(window->high, row.now + 2'592'000);
  }
}

}  // namespace
}  // namespace tessal::commands
