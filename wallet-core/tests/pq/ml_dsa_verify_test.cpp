// Verification: the verdict of every ACVP sigVer and Wycheproof verify case.
#include <gtest/gtest.h>

#include "ml_dsa_vectors.hpp"
#include "pq/ml_dsa/ml_dsa_internal.hpp"
#include "tessal/pq/ml_dsa.hpp"

namespace tessal::pq::ml_dsa::test {
namespace {

TEST(MlDsaVerification, AcvpVerdicts) {
  int accepted = 0;
  int rejected = 0;
  for (const Json& group : vector_file("acvp_mldsa87_sigver.json").at("testGroups")) {
    // No group in this file may use an external mu; the loop has no path for one.
    ASSERT_EQ(group.at("externalMu"), false);
    const bool external = group.at("signatureInterface") == "external";
    for (const Json& test : group.at("tests")) {
      SCOPED_TRACE(case_name(test) + " " + test.at("reason").get<std::string>());
      const Bytes public_key = hex_field(test, "pk");
      const Bytes message = hex_field(test, "message");
      const Bytes signature = hex_field(test, "signature");
      // exactly throws length_error if pk does not have kPublicKeyBytes. External groups go
      // through the context form, the others through the internal form.
      const bool verdict = external ? verify_with_context(exactly<kPublicKeyBytes>(public_key), message,
                                                          hex_field(test, "context"), signature)
                                    : verify_internal(exactly<kPublicKeyBytes>(public_key), message, signature);
      EXPECT_EQ(verdict, test.at("testPassed").get<bool>());
      // The reference selects which counter to increment, so every case counts exactly once.
      ++(verdict ? accepted : rejected);
    }
  }
  // Fixed totals catch a vector file that has changed or been partly skipped.
  EXPECT_EQ(accepted, 6);
  EXPECT_EQ(rejected, 24);
}

// Keys of the wrong length must not parse; every other case is run through
// the context form, and the empty-context ones also through the product type.
TEST(MlDsaVerification, WycheproofVerdicts) {
  int accepted = 0;
  int rejected = 0;
  int refused_keys = 0;
  for (const Json& group : vector_file("wycheproof_mldsa_87_verify_test.json").at("testGroups")) {
    const Bytes public_key = hex_field(group, "publicKey");
    // Parsed once per group and shared by its tests; a key of the wrong length gives an error
    // instead.
    auto parsed = MlDsa87PublicKey::parse(public_key);
    for (const Json& test : group.at("tests")) {
      SCOPED_TRACE(case_name(test) + " " + test.at("comment").get<std::string>());
      const bool valid = test.at("result") == "valid";
      ASSERT_TRUE(valid || test.at("result") == "invalid");
      // Every case in a wrong-length group must be invalid, carry the flag, and have its key
      // refused at parse.
      if (public_key.size() != kPublicKeyBytes) {
        EXPECT_FALSE(valid);
        EXPECT_TRUE(has_flag(test, "IncorrectPublicKeyLength"));
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error(), MlDsaError::InvalidPublicKey);
        ++refused_keys;
        continue;
      }
      ASSERT_TRUE(parsed);
      const Bytes message = hex_field(test, "msg");
      const Bytes context = hex_field(test, "ctx");
      const Bytes signature = hex_field(test, "sig");
      const bool verdict = verify_with_context(exactly<kPublicKeyBytes>(public_key), message, context, signature);
      EXPECT_EQ(verdict, valid);
      // The product verify takes no context, so only empty-context cases can go through it as
      // well.
      if (context.empty()) {
        EXPECT_EQ(parsed->verify(message, signature), valid);
      }
      ++(verdict ? accepted : rejected);
    }
  }
  // Accepted and rejected count the verdicts; refused_keys counts cases skipped before
  // verification.
  EXPECT_EQ(accepted, 71);
  EXPECT_EQ(rejected, 166);
  EXPECT_EQ(refused_keys, 4);
}

}  // namespace
}  // namespace tessal::pq::ml_dsa::test
