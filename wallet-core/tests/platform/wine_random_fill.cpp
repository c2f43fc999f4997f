// Wine has no ProcessPrng, so under wine every draw fails and no temporary
// file name can be made. Test programs link this file: where ProcessPrng is
// missing their draws come from a test generator instead. On Windows it does
// nothing. Tests of the random source itself put the real source back.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "platform/process_prng.hpp"

namespace tessal::platform {
namespace {

std::atomic<std::uint64_t> state{0x9E3779B97F4A7C15ull};

// splitmix64: plenty for file names in a test folder; never for secrets.
int test_generator(std::uint8_t* out, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    std::uint64_t z = state.fetch_add(0x9E3779B97F4A7C15ull) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    out[i] = static_cast<std::uint8_t>(z ^ (z >> 31));
  }
  return 1;
}

class WineRandomFill : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!windows::process_prng_present()) (void)windows::set_random_fill_for_tests(test_generator);
  }
  void TearDown() override { (void)windows::set_random_fill_for_tests(nullptr); }
};

[[maybe_unused]] ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new WineRandomFill);

}  // namespace
}  // namespace tessal::platform
