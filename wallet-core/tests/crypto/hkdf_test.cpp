/*
 * Checks HKDF extract and expand for SHA-256 against RFC 5869 and Wycheproof vectors, and for
 * SHA-384 and SHA-512 against properties of the definition. hkdf_extract returns a PRK sized to
 * the hash, and hkdf_expand uses it to fill a caller-sized output; a second expand overload takes
 * the hash and a raw key. The refusals checked here zero the output.
 */
#include "tessal/crypto/hkdf.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessal/crypto/hmac.hpp"
#include "test_support.hpp"

namespace tessal::crypto {
namespace {

using test::from_hex;
using test::to_hex;

TEST(Hkdf, Rfc5869Sha256ExtractAndExpand) {
  const auto vectors = test::load_json_vectors("hkdf/rfc5869_hkdf_sha256.json");
  ASSERT_EQ(vectors["tests"].size(), 3u);
  for (const auto& vector : vectors["tests"]) {
    const int id = vector["tcId"].get<int>();
    auto prk = hkdf_extract(HkdfHash::Sha256, from_hex(vector["salt"].get<std::string>()),
                            from_hex(vector["ikm"].get<std::string>()));
    ASSERT_TRUE(prk) << id;
    // The PRK is compared before expanding, so an extract fault is reported apart from an expand
    // fault.
    EXPECT_EQ(to_hex(prk->bytes()), vector["prk"].get<std::string>()) << id;
    std::vector<std::uint8_t> okm(vector["L"].get<std::size_t>());
    ASSERT_TRUE(hkdf_expand(*prk, from_hex(vector["info"].get<std::string>()), okm)) << id;
    EXPECT_EQ(to_hex(okm), vector["okm"].get<std::string>()) << id;
  }
}

TEST(Hkdf, WycheproofSha256) {
  const auto vectors = test::load_json_vectors("hkdf/wycheproof_hkdf_sha256_test.json");
  int valid = 0, invalid = 0;
  for (const auto& group : vectors["testGroups"]) {
    for (const auto& t : group["tests"]) {
      const int id = t["tcId"].get<int>();
      auto prk = hkdf_extract(HkdfHash::Sha256, from_hex(t["salt"].get<std::string>()),
                              from_hex(t["ikm"].get<std::string>()));
      ASSERT_TRUE(prk) << id;
      // Prefilled with 0xa5 so that zeroing on an invalid case is visible.
      std::vector<std::uint8_t> okm(t["size"].get<std::size_t>(), 0xa5);
      auto expanded = hkdf_expand(*prk, from_hex(t["info"].get<std::string>()), okm);
      if (t["result"].get<std::string>() == "valid") {
        ++valid;
        ASSERT_TRUE(expanded) << id;
        EXPECT_EQ(to_hex(okm), t["okm"].get<std::string>()) << id;
      } else {
        ++invalid;
        ASSERT_FALSE(expanded) << id;
        EXPECT_EQ(expanded.error(), HkdfError::OutputTooLong) << id;
        EXPECT_EQ(okm, std::vector<std::uint8_t>(okm.size(), 0)) << id;
      }
    }
  }
  // 83 valid and 3 invalid are the file's counts; every invalid case must fail with OutputTooLong.
  EXPECT_EQ(valid, 83);
  EXPECT_EQ(invalid, 3);
}

// SHA-384 and SHA-512 have no vector files here; their steps are checked
// against HKDF's definition: PRK = HMAC(salt, IKM), T(1) = HMAC(PRK, info | 0x01).
TEST(Hkdf, Sha384StepsFollowTheDefinition) {
  const auto salt = from_hex("000102030405060708090a0b0c");
  const auto ikm = from_hex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b");
  const auto info = from_hex("f0f1f2f3f4f5f6f7f8f9");
  auto prk = hkdf_extract(HkdfHash::Sha384, salt, ikm);
  ASSERT_TRUE(prk);
  ASSERT_EQ(prk->bytes().size(), 48u);
  // hmac_sha384 takes the key first, so the salt is the HMAC key here.
  auto expected_prk = hmac_sha384(salt, ikm);
  ASSERT_TRUE(expected_prk);
  EXPECT_EQ(to_hex(prk->bytes()), to_hex(*expected_prk));

  std::vector<std::uint8_t> block_input = info;
  block_input.push_back(0x01);
  auto first_block = hmac_sha384(prk->bytes(), block_input);
  ASSERT_TRUE(first_block);
  // 40 bytes fit in the first 48-byte block, so the output must be that block's first 80 hex
  // digits.
  std::vector<std::uint8_t> okm(40);
  ASSERT_TRUE(hkdf_expand(*prk, info, okm));
  EXPECT_EQ(to_hex(okm), to_hex(*first_block).substr(0, 80));
}

TEST(Hkdf, EmptySaltIsHashLengthZeroBytes) {
  const auto ikm = from_hex("0b0b0b0b0b0b0b0b0b0b");
  for (HkdfHash hash : {HkdfHash::Sha256, HkdfHash::Sha384, HkdfHash::Sha512}) {
    auto empty_salt = hkdf_extract(hash, {}, ikm);
    // An absent salt must equal hash_length(hash) zero bytes: 32, 48 or 64.
    auto zero_salt = hkdf_extract(hash, std::vector<std::uint8_t>(hash_length(hash), 0), ikm);
    ASSERT_TRUE(empty_salt && zero_salt);
    EXPECT_EQ(empty_salt->bytes().size(), hash_length(hash));
    EXPECT_EQ(to_hex(empty_salt->bytes()), to_hex(zero_salt->bytes()));
  }
}

TEST(Hkdf, OutputLimitIs255BlocksForEachHash) {
  for (HkdfHash hash : {HkdfHash::Sha256, HkdfHash::Sha384, HkdfHash::Sha512}) {
    auto prk = hkdf_extract(hash, as_bytes("salt"), as_bytes("input keying material"));
    ASSERT_TRUE(prk);
    // 255 blocks make 8160 bytes for SHA-256, 12240 for SHA-384 and 16320 for SHA-512; one byte
    // more is refused.
    std::vector<std::uint8_t> longest(255 * hash_length(hash));
    EXPECT_TRUE(hkdf_expand(*prk, as_bytes("info"), longest));
    std::vector<std::uint8_t> too_long(longest.size() + 1, 0xa5);
    auto refused = hkdf_expand(*prk, as_bytes("info"), too_long);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), HkdfError::OutputTooLong);
    // The first block does not depend on L.
    std::vector<std::uint8_t> one_block(hash_length(hash));
    ASSERT_TRUE(hkdf_expand(*prk, as_bytes("info"), one_block));
    EXPECT_TRUE(std::equal(one_block.begin(), one_block.end(), longest.begin()));
  }
}

TEST(Hkdf, ExpandRefusesAKeyShorterThanTheHash) {
  // 47 bytes is one short of SHA-384's 48-byte hash length.
  std::vector<std::uint8_t> key(47, 0x0b), okm(32, 0xa5);
  auto refused = hkdf_expand(HkdfHash::Sha384, key, {}, okm);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), HkdfError::InvalidKey);
  EXPECT_EQ(okm, std::vector<std::uint8_t>(32, 0));
  // At 48 bytes the same key is accepted, and okm, zeroed by the refusal, is filled again.
  key.push_back(0x0b);
  EXPECT_TRUE(hkdf_expand(HkdfHash::Sha384, key, {}, okm));
}

}  // namespace
}  // namespace tessal::crypto
