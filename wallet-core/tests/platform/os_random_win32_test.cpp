// The random source on Windows. Wine 8 has no ProcessPrng, so there the real
// draw must fail; the success path runs through the test fill.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/process_prng.hpp"
#include "tessal/platform/fault_injection.hpp"
#include "tessal/platform/os_random.hpp"

namespace tessal::platform {
namespace {

// Lengths each test fill was asked for, in order; TestFill clears the list so each test sees only
// its own requests.
std::vector<std::size_t> requests;

// Fills a ramp starting at 0xA0 and reports success, so tests can check both ends of the buffer.
int counting_fill(std::uint8_t* out, std::size_t length) {
  requests.push_back(length);
  for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<std::uint8_t>(0xA0 + i);
  return 1;
}

// Reports failure by returning 0, after writing into the buffer.
int refusing_fill(std::uint8_t* out, std::size_t length) {
  requests.push_back(length);
  if (length > 0) out[0] = 0x55;  // whatever it wrote, the caller must not use
  return 0;
}

class TestFill {
 public:
  // Installs the fill and keeps the one it replaces, which the destructor puts back, so the fill
  // installed for the whole program survives each test.
  explicit TestFill(windows::RandomFill fill) : previous_(windows::set_random_fill_for_tests(fill)) {
    requests.clear();
  }
  ~TestFill() { windows::set_random_fill_for_tests(previous_); }
  TestFill(const TestFill&) = delete;
  TestFill& operator=(const TestFill&) = delete;

 private:
  windows::RandomFill previous_;
};

TEST(OsRandomWindows, TheRealSourceIsProcessPrngOrNothing) {
  // Installing null puts the real source in place for this test.
  TestFill real(nullptr);
  std::array<std::uint8_t, 32> a{}, b{};
  const auto first = fill_os_random(a);
  if (windows::process_prng_present()) {
    ASSERT_TRUE(first);
    ASSERT_TRUE(fill_os_random(b));
    EXPECT_NE(a, b);
  } else {
    // No fallback to any other source.
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error(), RandomError::Unavailable);
    // The buffer must still be all zero, so the failed draw wrote nothing into it.
    EXPECT_EQ(a, decltype(a){});
  }
}

TEST(OsRandomWindows, OneRequestForTheWholeBuffer) {
  // Each size, up to 100000, must go out as a single request and never be split into chunks.
  for (const std::size_t size : {std::size_t{1}, std::size_t{16}, std::size_t{32}, std::size_t{100'000}}) {
    TestFill fill(counting_fill);
    std::vector<std::uint8_t> out(size);
    ASSERT_TRUE(fill_os_random(out));
    EXPECT_EQ(requests, std::vector<std::size_t>{size});
    EXPECT_EQ(out.front(), 0xA0);
    // The cast wraps: for size 100000 the value is 160 plus 99999, which is 100159, and 100159 mod
    // 256 is 63.
    EXPECT_EQ(out.back(), static_cast<std::uint8_t>(0xA0 + size - 1));
  }
}

TEST(OsRandomWindows, ARefusalIsUnavailableWithoutRetry) {
  TestFill fill(refusing_fill);
  std::array<std::uint8_t, 16> out{};
  const auto result = fill_os_random(out);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), RandomError::Unavailable);
  // Exactly one request of 16 bytes shows that the refusal is not retried.
  EXPECT_EQ(requests, std::vector<std::size_t>{16});
}

TEST(OsRandomWindows, TheSeamComesFirst) {
  TestFill fill(counting_fill);
  // Skip 0 and count 1, so only the first draw fails.
  ScopedFault fault(PlatformCall::Random, 0x80090020, /*skip=*/0, /*count=*/1);  // NTE_FAIL
  std::array<std::uint8_t, 8> out{};
  EXPECT_FALSE(fill_os_random(out));
  // No request reached the fill, so the injected fault is checked before the fill is called; the
  // second draw then goes through.
  EXPECT_TRUE(requests.empty());
  EXPECT_TRUE(fill_os_random(out));
  EXPECT_EQ(requests, std::vector<std::size_t>{8});
}

}  // namespace
}  // namespace tessal::platform
