// Signing: exact signature bytes for every ACVP sigGen case and every
// Wycheproof sign case that gives a message.
#include <gtest/gtest.h>

#include <array>

#include "ml_dsa_vectors.hpp"
#include "pq/ml_dsa/ml_dsa_internal.hpp"

namespace tessal::pq::ml_dsa::test {
namespace {

using tessal::test::to_hex;

constexpr std::array<std::uint8_t, kSeedBytes> kZeroRandomness{};

struct ExpandedKey {
  std::array<std::uint8_t, kPublicKeyBytes> public_key{};
  std::array<std::uint8_t, kPrivateKeyBytes> private_key{};
};

ExpandedKey key_from_seed(const Bytes& seed) {
  ExpandedKey key;
  generate_key_pair(exactly<kSeedBytes>(seed), key.public_key, key.private_key);
  return key;
}

// Signs one ACVP sigGen case as its group says: external (pure, with the
// case's context) or internal (the message is M'), deterministic or with rnd.
std::array<std::uint8_t, kSignatureBytes> sign_acvp_case(const Json& group, const Json& test,
                                                        std::span<const std::uint8_t, kPrivateKeyBytes> private_key) {
  const Bytes message = hex_field(test, "message");
  const Bytes rnd = group.at("deterministic").get<bool>() ? Bytes(kZeroRandomness.begin(), kZeroRandomness.end())
                                                          : hex_field(test, "rnd");
  std::array<std::uint8_t, kSignatureBytes> signature{};
  if (group.at("signatureInterface") == "external") {
    EXPECT_EQ(group.at("preHash"), "pure");
    EXPECT_TRUE(sign_with_context(private_key, message, hex_field(test, "context"), exactly<kSeedBytes>(rnd), signature));
  } else {
    EXPECT_EQ(group.at("externalMu"), false);
    sign_internal(private_key, message, exactly<kSeedBytes>(rnd), signature);
  }
  return signature;
}

TEST(MlDsaSigning, AcvpExpandedKeysGiveExactSignatures) {
  int checked = 0;
  for (const Json& group : vector_file("acvp_mldsa87_siggen.json").at("testGroups")) {
    for (const Json& test : group.at("tests")) {
      SCOPED_TRACE("tgId " + std::to_string(group.at("tgId").get<int>()) + " " + case_name(test));
      const Bytes private_key = hex_field(test, "sk");
      EXPECT_EQ(to_hex(sign_acvp_case(group, test, exactly<kPrivateKeyBytes>(private_key))),
                to_hex(hex_field(test, "signature")));
      ++checked;
    }
  }
  EXPECT_EQ(checked, 60);
}

TEST(MlDsaSigning, AcvpSeedsGiveExactSignatures) {
  int checked = 0;
  for (const Json& group : vector_file("acvp_mldsa87_siggen_tr1_seed.json").at("testGroups")) {
    ASSERT_EQ(group.at("keyFormat"), "seed");
    for (const Json& test : group.at("tests")) {
      SCOPED_TRACE("tgId " + std::to_string(group.at("tgId").get<int>()) + " " + case_name(test));
      const ExpandedKey key = key_from_seed(hex_field(test, "seed"));
      const auto signature = sign_acvp_case(group, test, key.private_key);
      EXPECT_EQ(to_hex(signature), to_hex(hex_field(test, "signature")));
      ++checked;
    }
  }
  EXPECT_EQ(checked, 60);
}

// Pure signing from a seed, deterministic unless the case gives rnd. Cases that
// give only an external mu (flag Internal, no msg) cannot be run through an
// interface that takes the message, and are counted as skipped.
TEST(MlDsaSigning, WycheproofSeedsGiveExactSignatures) {
  int signed_cases = 0;
  int refused_contexts = 0;
  int skipped_mu_only = 0;
  for (const Json& group : vector_file("wycheproof_mldsa_87_sign_seed_test.json").at("testGroups")) {
    if (group.at("publicKey").is_null()) continue;  // wrong seed lengths: see the key generation tests
    const ExpandedKey key = key_from_seed(hex_field(group, "privateSeed"));
    for (const Json& test : group.at("tests")) {
      SCOPED_TRACE(case_name(test));
      if (!test.contains("msg")) {
        EXPECT_TRUE(has_flag(test, "Internal"));
        ++skipped_mu_only;
        continue;
      }
      const Bytes message = hex_field(test, "msg");
      const Bytes context = hex_field(test, "ctx");
      const Bytes rnd = test.contains("rnd") ? hex_field(test, "rnd")
                                             : Bytes(kZeroRandomness.begin(), kZeroRandomness.end());
      std::array<std::uint8_t, kSignatureBytes> signature{};
      const auto result = sign_with_context(key.private_key, message, context, exactly<kSeedBytes>(rnd), signature);
      if (test.at("result") == "invalid") {
        ASSERT_TRUE(has_flag(test, "InvalidContext"));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), ContextError::TooLong);
        ++refused_contexts;
        continue;
      }
      ASSERT_TRUE(result);
      EXPECT_EQ(to_hex(signature), to_hex(hex_field(test, "sig")));
      EXPECT_TRUE(verify_with_context(key.public_key, message, context, signature));
      ++signed_cases;
    }
  }
  EXPECT_EQ(signed_cases, 75);
  EXPECT_EQ(refused_contexts, 1);
  EXPECT_EQ(skipped_mu_only, 17);
}

}  // namespace
}  // namespace tessal::pq::ml_dsa::test
