// Windows only: where the random bytes come from. ProcessPrng is looked up in
// bcryptprimitives.dll at the first draw; without it every draw fails.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessal::platform::windows {

// ProcessPrng's shape: fills `length` bytes and answers nonzero on success.
using RandomFill = int (*)(std::uint8_t* out, std::size_t length);

// Whether this system has ProcessPrng.
[[nodiscard]] bool process_prng_present() noexcept;

// Tests only (the test programs' form, TESSAL_TEST_SEAMS): draws go to `fill`
// instead of ProcessPrng while it is set; nullptr goes back to ProcessPrng.
// Returns the fill it replaces.
RandomFill set_random_fill_for_tests(RandomFill fill) noexcept;

}  // namespace tessal::platform::windows
