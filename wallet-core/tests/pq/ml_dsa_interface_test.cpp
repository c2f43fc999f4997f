// The product interface: keys from a seed, hedged signing, verification, and
// rejection of anything altered or of the wrong size.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <vector>

#include "pq/ml_dsa/ml_dsa_internal.hpp"
#include "tessal/platform/fault_injection.hpp"
#include "tessal/pq/ml_dsa.hpp"

namespace tessal::pq {
namespace {

// Byte i is first+7i mod 256, so seeds with different first bytes differ at every position.
std::vector<std::uint8_t> seed_bytes(std::uint8_t first) {
  std::vector<std::uint8_t> seed(kMlDsa87SeedBytes);
  for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<std::uint8_t>(first + 7 * i);
  return seed;
}

class MlDsaInterface : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body, so every test can rely on key_ and signature_ being
  // set.
  void SetUp() override {
    auto created = MlDsa87PrivateKey::from_seed(seed_bytes(1));
    ASSERT_TRUE(created);
    key_.emplace(std::move(*created));
    auto signed_message = key_->sign(message_);
    ASSERT_TRUE(signed_message);
    signature_ = *signed_message;
  }

  // This is optional because the key only exists after SetUp; emplace takes over the created key.
  std::optional<MlDsa87PrivateKey> key_;
  std::vector<std::uint8_t> message_ = std::vector<std::uint8_t>{'a', 'd', 'd', 'r', 'e', 's', 's', ' ', 'r', 'e', 'c'};
  MlDsa87Signature signature_{};
};

TEST_F(MlDsaInterface, SignedMessageVerifies) {
  EXPECT_TRUE(key_->public_key().verify(message_, signature_));

  auto parsed = MlDsa87PublicKey::parse(key_->public_key().encoded());
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->verify(message_, signature_));

  auto empty_message_signature = key_->sign({});
  ASSERT_TRUE(empty_message_signature);
  EXPECT_TRUE(key_->public_key().verify({}, *empty_message_signature));
  // A signature over the empty message must not verify for any other message.
  EXPECT_FALSE(key_->public_key().verify(message_, *empty_message_signature));
}

// Hedged: a second signature of the same message differs and also verifies.
TEST_F(MlDsaInterface, SigningIsHedged) {
  auto second = key_->sign(message_);
  ASSERT_TRUE(second);
  // Two signatures can differ only if each signing draws fresh randomness.
  EXPECT_NE(*second, signature_);
  EXPECT_TRUE(key_->public_key().verify(message_, *second));
}

// The product signs with the empty context: the same signature under any
// non-empty context, or as Sign_internal of the bare message, is rejected.
TEST_F(MlDsaInterface, SignatureIsBoundToTheEmptyContext) {
  const auto public_key = key_->public_key().encoded();
  const std::array<std::uint8_t, 1> context = {0};
  // The product signature verifies in the context form with an empty context, which ties sign() to
  // that form.
  EXPECT_TRUE(ml_dsa::verify_with_context(public_key, message_, {}, signature_));
  EXPECT_FALSE(ml_dsa::verify_with_context(public_key, message_, context, signature_));
  EXPECT_FALSE(ml_dsa::verify_internal(public_key, message_, signature_));
}

TEST_F(MlDsaInterface, FlippedBitsAreRejected) {
  // Bits 0 and 7 are the two ends of the first byte; the last value is the final bit of the
  // message.
  for (const std::size_t bit : {std::size_t{0}, std::size_t{7}, message_.size() * 8 - 1}) {
    auto altered = message_;
    altered[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
    EXPECT_FALSE(key_->public_key().verify(altered, signature_)) << "message bit " << bit;
  }
  // c~, the first and last z bytes, a hint position and a hint count.
  for (const std::size_t byte : {std::size_t{0}, std::size_t{63}, std::size_t{64}, std::size_t{4543},
                                 std::size_t{4544}, kMlDsa87SignatureBytes - 1}) {
    auto altered = signature_;
    altered[byte] ^= 0x01;
    EXPECT_FALSE(key_->public_key().verify(message_, altered)) << "signature byte " << byte;
  }
  // rho, then the first and last bytes of t1.
  for (const std::size_t byte : {std::size_t{0}, std::size_t{32}, kMlDsa87PublicKeyBytes - 1}) {
    std::array<std::uint8_t, kMlDsa87PublicKeyBytes> encoded{};
    std::copy_n(key_->public_key().encoded().begin(), encoded.size(), encoded.begin());
    // Flipping the top bit still parses, so any rejection has to come from verify, not from parse.
    encoded[byte] ^= 0x80;
    auto altered = MlDsa87PublicKey::parse(encoded);
    ASSERT_TRUE(altered);
    EXPECT_FALSE(altered->verify(message_, signature_)) << "public key byte " << byte;
  }
}

TEST_F(MlDsaInterface, WrongLengthsAreRejected) {
  for (const std::size_t length : {std::size_t{0}, std::size_t{1}, kMlDsa87SignatureBytes - 1,
                                   kMlDsa87SignatureBytes + 1, 2 * kMlDsa87SignatureBytes}) {
    std::vector<std::uint8_t> signature(length, 0);
    // Shorter buffers hold a prefix of the real signature; longer ones are padded with zeros.
    std::copy_n(signature_.begin(), std::min(length, signature_.size()), signature.begin());
    EXPECT_FALSE(key_->public_key().verify(message_, signature)) << "signature length " << length;
  }
  for (const std::size_t length : {std::size_t{0}, kMlDsa87PublicKeyBytes - 1, kMlDsa87PublicKeyBytes + 1}) {
    const std::vector<std::uint8_t> encoded(length, 0x5a);
    auto parsed = MlDsa87PublicKey::parse(encoded);
    ASSERT_FALSE(parsed) << "public key length " << length;
    EXPECT_EQ(parsed.error(), MlDsaError::InvalidPublicKey);
  }
  for (const std::size_t length : {std::size_t{0}, kMlDsa87SeedBytes - 1, kMlDsa87SeedBytes + 1}) {
    const std::vector<std::uint8_t> seed(length, 0x11);
    auto created = MlDsa87PrivateKey::from_seed(seed);
    ASSERT_FALSE(created) << "seed length " << length;
    EXPECT_EQ(created.error(), MlDsaError::InvalidSeedLength);
  }
}

TEST_F(MlDsaInterface, SigningWithoutRandomnessFails) {
  // The Random platform call fails with EIO while fault is in scope. Signing must report
  // RandomUnavailable and not return a signature.
  platform::ScopedFault fault(platform::PlatformCall::Random, EIO);
  auto signature = key_->sign(message_);
  ASSERT_FALSE(signature);
  EXPECT_EQ(signature.error(), MlDsaError::RandomUnavailable);
}

TEST(MlDsaKeys, SameSeedSameKeysOtherSeedOtherKeys) {
  auto first = MlDsa87PrivateKey::from_seed(seed_bytes(1));
  auto again = MlDsa87PrivateKey::from_seed(seed_bytes(1));
  auto other = MlDsa87PrivateKey::from_seed(seed_bytes(2));
  ASSERT_TRUE(first && again && other);
  // The same seed must give identical expanded private keys. A different seed must give a
  // different public key.
  EXPECT_TRUE(std::ranges::equal(first->expanded(), again->expanded()));
  EXPECT_FALSE(std::ranges::equal(first->public_key().encoded(), other->public_key().encoded()));
}

}  // namespace
}  // namespace tessal::pq
