// Key generation from the seed: exact public and expanded private keys.
#include <gtest/gtest.h>

#include <array>

#include "ml_dsa_vectors.hpp"
#include "pq/ml_dsa/ml_dsa_internal.hpp"
#include "tessal/pq/ml_dsa.hpp"

namespace tessal::pq::ml_dsa::test {
namespace {

using tessal::test::to_hex;

TEST(MlDsaKeyGeneration, AcvpSeedsGiveExactKeys) {
  int checked = 0;
  for (const Json& group : vector_file("acvp_mldsa87_keygen.json").at("testGroups")) {
    for (const Json& test : group.at("tests")) {
      SCOPED_TRACE(case_name(test));
      const Bytes seed = hex_field(test, "seed");
      std::array<std::uint8_t, kPublicKeyBytes> public_key{};
      std::array<std::uint8_t, kPrivateKeyBytes> private_key{};
      generate_key_pair(exactly<kSeedBytes>(seed), public_key, private_key);
      EXPECT_EQ(to_hex(public_key), to_hex(hex_field(test, "pk")));
      EXPECT_EQ(to_hex(private_key), to_hex(hex_field(test, "sk")));

      // The product type holds the same bytes.
      auto key = MlDsa87PrivateKey::from_seed(seed);
      ASSERT_TRUE(key);
      EXPECT_EQ(to_hex(key->public_key().encoded()), to_hex(public_key));
      EXPECT_EQ(to_hex(key->expanded()), to_hex(private_key));
      ++checked;
    }
  }
  EXPECT_EQ(checked, 25);
}

// The Wycheproof sign file gives a seed and its public key per group; groups
// without a public key carry a seed of the wrong length.
TEST(MlDsaKeyGeneration, WycheproofSeedsGiveTheirPublicKeys) {
  int keys = 0;
  int refused = 0;
  for (const Json& group : vector_file("wycheproof_mldsa_87_sign_seed_test.json").at("testGroups")) {
    const Bytes seed = hex_field(group, "privateSeed");
    SCOPED_TRACE("seed " + tessal::test::to_hex(seed));
    auto key = MlDsa87PrivateKey::from_seed(seed);
    if (group.at("publicKey").is_null()) {
      ASSERT_FALSE(key);
      EXPECT_EQ(key.error(), MlDsaError::InvalidSeedLength);
      ++refused;
      continue;
    }
    ASSERT_TRUE(key);
    EXPECT_EQ(to_hex(key->public_key().encoded()), to_hex(hex_field(group, "publicKey")));
    ++keys;
  }
  EXPECT_EQ(refused, 3);
  EXPECT_EQ(keys, 39);
}

}  // namespace
}  // namespace tessal::pq::ml_dsa::test
