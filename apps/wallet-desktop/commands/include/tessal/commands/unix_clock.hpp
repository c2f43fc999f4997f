// The time base of every address-record window: whole seconds since the Unix
// epoch, and the window [now, now + 30 days] that records are signed for and
// checked against.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "tessal/core/expected.hpp"

namespace tessal::commands {

inline constexpr std::string_view kClockBeforeEpochText = "системные часы раньше начала эпохи Unix";
inline constexpr std::string_view kTimeOutOfRangeText = "системное время выходит за допустимые пределы";
inline constexpr std::uint64_t kAddressRecordLifetimeSeconds = 2'592'000;  // 30 days

// Whole seconds of `time` since 1970-01-01T00:00:00Z (fractions dropped), or
// the clock text when `time` lies before the epoch.
[[nodiscard]] Expected<std::uint64_t, std::string> unix_seconds_at(std::chrono::system_clock::time_point time);

// The same for the precise system time, read on each call.
[[nodiscard]] Expected<std::uint64_t, std::string> current_unix_seconds();

struct AddressRecordWindow {
  std::uint64_t low = 0;   // the sequence of a new record
  std::uint64_t high = 0;  // its expiry
};

// [now, now + 2,592,000], or the out-of-range text when the end does not fit in 64 bits.
[[nodiscard]] Expected<AddressRecordWindow, std::string> address_record_window(std::uint64_t now);

// current_unix_seconds, then address_record_window.
[[nodiscard]] Expected<AddressRecordWindow, std::string> current_address_record_window();

}  // namespace tessal::commands
