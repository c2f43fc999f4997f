/*
 * Converts the system clock to whole Unix seconds and builds an address record's validity window,
 * from now to now plus the record lifetime.
 */
#include "tessal/commands/unix_clock.hpp"

#include <limits>

namespace tessal::commands {

Expected<std::uint64_t, std::string> unix_seconds_at(std::chrono::system_clock::time_point time) {
  const auto since_epoch = time.time_since_epoch();
  if (since_epoch < std::chrono::system_clock::duration::zero()) return fail(std::string(kClockBeforeEpochText));
  // duration_cast truncates, so 1.9 s after the epoch gives 1.
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
}

Expected<std::uint64_t, std::string> current_unix_seconds() {
  return unix_seconds_at(std::chrono::system_clock::now());
}

Expected<AddressRecordWindow, std::string> address_record_window(std::uint64_t now) {
  // Written as a subtraction so the test itself cannot overflow; a now closer to the uint64
  // maximum than the lifetime is refused instead of wrapping.
  if (now > std::numeric_limits<std::uint64_t>::max() - kAddressRecordLifetimeSeconds) {
    return fail(std::string(kTimeOutOfRangeText));
  }
  return AddressRecordWindow{now, now + kAddressRecordLifetimeSeconds};
}

Expected<AddressRecordWindow, std::string> current_address_record_window() {
  auto now = current_unix_seconds();
  if (!now) return fail(std::move(now.error()));
  return address_record_window(*now);
}

}  // namespace tessal::commands
