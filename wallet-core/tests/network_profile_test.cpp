/*
 * Checks that the main network's profile id is its 31-character profile name followed by a single
 * zero byte, both as raw bytes and as lowercase hex.
 */
#include "tessal/core/network_profile.hpp"

#include <gtest/gtest.h>

namespace tessal {
namespace {

TEST(NetworkProfileId, IsTheProfileNameAndOneZeroByte) {
  const auto id = NetworkProfileId::mainnet();
  EXPECT_EQ(std::string(id.bytes.begin(), id.bytes.begin() + 31), "Tessal-TSL-Mainnet-Consensus-v3");
  EXPECT_EQ(id.bytes[31], 0);
  EXPECT_EQ(id.to_hex(), "54657373616c2d54534c2d4d61696e6e65742d436f6e73656e7375732d763300");
}

}  // namespace
}  // namespace tessal
