/*
 * Checks HMAC-SHA-384 one-shot and streaming against RFC 4231 results, an empty key, and tag
 * comparison. hmac_sha384 returns the 48-byte tag directly. HmacSha384 is created with a key, fed
 * by update calls and closed by finish. hmac_sha384_tag_matches compares an expected tag with
 * received bytes and requires the exact length.
 */
#include "tessal/crypto/hmac.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.hpp"

namespace tessal::crypto {
namespace {

using test::from_hex;
using test::to_hex;

std::vector<std::uint8_t> repeated(std::uint8_t byte, std::size_t count) { return std::vector<std::uint8_t>(count, byte); }
// Raw bytes of the text, with no terminator.
std::vector<std::uint8_t> text(std::string_view value) { return {value.begin(), value.end()}; }

struct KnownAnswer {
  const char* name;
  std::vector<std::uint8_t> key, message;
  std::string tag_hex;  // test case 5 gives only the first 128 bits
};

// RFC 4231, section 4, HMAC-SHA-384 results.
const std::vector<KnownAnswer>& rfc4231_cases() {
  // Built once on first call and shared by every test below.
  static const std::vector<KnownAnswer> cases = {
      {"4.2", repeated(0x0b, 20), text("Hi There"),
       "afd03944d84895626b0825f4ab46907f15f9dadbe4101ec682aa034c7cebc59cfaea9ea9076ede7f4af152e8b2fa9cb6"},
      {"4.3", text("Jefe"), text("what do ya want for nothing?"),
       "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649"},
      {"4.4", repeated(0xaa, 20), repeated(0xdd, 50),
       "88062608d3e6ad8a0aa2ace014c8a86f0aa635d947ac9febe83ef4e55966144b2a5ab39dc13814b94e3ab6e101a34f27"},
      {"4.5", from_hex("0102030405060708090a0b0c0d0e0f10111213141516171819"), repeated(0xcd, 50),
       "3e8a69b7783c25851933ab6290af6ca77a9981480850009cc5577c6e1f573b4e6801dd23c4a7d679ccf8a386c674cffb"},
      {"4.6", repeated(0x0c, 20), text("Test With Truncation"), "3abf34c3503b2a23a46efc619baef897"},
      {"4.7", repeated(0xaa, 131), text("Test Using Larger Than Block-Size Key - Hash Key First"),
       "4ece084485813e9088d2c63a041bc5b44f9ef1012a2b588f3cd11f05033ac4c60c2ef6ab4030fe8296248df163f44952"},
      {"4.8", repeated(0xaa, 131),
       text("This is a test using a larger than block-size key and a larger than block-size data. The key needs to "
            "be hashed before being used by the HMAC algorithm."),
       "6617178e941f020d351e2f254e8fd32c602420feb0b8fb9adccebb82461e99c5a678cc31e799176d3860e6110c46523e"},
  };
  return cases;
}

TEST(HmacSha384, Rfc4231OneShot) {
  for (const auto& c : rfc4231_cases()) {
    auto tag = hmac_sha384(c.key, c.message);
    ASSERT_TRUE(tag) << c.name;
    // Comparing only a prefix as long as the expected hex lets the truncated 4.6 case check its 32
    // hex digits while the others check all 96.
    EXPECT_EQ(to_hex(*tag).substr(0, c.tag_hex.size()), c.tag_hex) << c.name;
  }
}

TEST(HmacSha384, IncrementalInAnySplitEqualsOneShot) {
  // The last case has a 131-byte key, longer than SHA-384's 128-byte block, and a message longer
  // than one block.
  const auto& c = rfc4231_cases().back();
  // Splits at 0 and at the full length each make one update empty; 1 and 64 cut inside the first
  // block.
  for (std::size_t split : {std::size_t{0}, std::size_t{1}, std::size_t{64}, c.message.size()}) {
    auto mac = HmacSha384::create(c.key);
    ASSERT_TRUE(mac);
    mac->update(ByteView(c.message).first(split));
    mac->update(ByteView(c.message).subspan(split));
    auto tag = mac->finish();
    ASSERT_TRUE(tag) << split;
    EXPECT_EQ(to_hex(*tag), c.tag_hex) << split;
  }
}

TEST(HmacSha384, EmptyKeyAndMessage) {
  // HMAC with an empty key is HMAC with a block of zero bytes.
  auto empty = hmac_sha384({}, {});
  // 128 bytes is SHA-384's block size.
  auto zero_block = hmac_sha384(repeated(0, 128), {});
  ASSERT_TRUE(empty && zero_block);
  EXPECT_EQ(to_hex(*empty), to_hex(*zero_block));
}

TEST(HmacSha384, TagCheckNeedsEveryByteAndTheExactLength) {
  const auto& c = rfc4231_cases().front();
  auto tag = hmac_sha384(c.key, c.message);
  ASSERT_TRUE(tag);
  const std::vector<std::uint8_t> received(tag->begin(), tag->end());
  EXPECT_TRUE(hmac_sha384_tag_matches(*tag, received));
  // The first, a middle and the last of the 48 tag bytes.
  for (std::size_t position : {std::size_t{0}, std::size_t{23}, std::size_t{47}}) {
    auto altered = received;
    altered[position] ^= 0x01;
    EXPECT_FALSE(hmac_sha384_tag_matches(*tag, altered)) << position;
  }
  // A 47-byte prefix, a 49-byte extension and an empty input must all fail, so the check does not
  // stop at the shorter length.
  EXPECT_FALSE(hmac_sha384_tag_matches(*tag, ByteView(received).first(47)));
  auto longer = received;
  longer.push_back(0);
  EXPECT_FALSE(hmac_sha384_tag_matches(*tag, longer));
  EXPECT_FALSE(hmac_sha384_tag_matches(*tag, {}));
}

}  // namespace
}  // namespace tessal::crypto
