// The product interface of ML-DSA-87: keys from a seed, pure signing with an
// empty context hedged with operating-system randomness, verification.
//
// References:
//   FIPS 204, Algorithm 2 (ML-DSA.Sign), Algorithm 3 (ML-DSA.Verify),
//   Algorithm 6 (ML-DSA.KeyGen_internal), Algorithm 23 (pkDecode)
#include "tessal/pq/ml_dsa.hpp"

#include <algorithm>

#include "pq/ml_dsa/ml_dsa_internal.hpp"
#include "tessal/platform/os_random.hpp"

namespace tessal::pq {

static_assert(kMlDsa87PublicKeyBytes == ml_dsa::kPublicKeyBytes);
static_assert(kMlDsa87PrivateKeyBytes == ml_dsa::kPrivateKeyBytes);
static_assert(kMlDsa87SignatureBytes == ml_dsa::kSignatureBytes);
static_assert(kMlDsa87SeedBytes == ml_dsa::kSeedBytes);

// Every 2592-byte string is a valid encoding (pkDecode has no failure case),
// so the length is the whole check.
Expected<MlDsa87PublicKey, MlDsaError> MlDsa87PublicKey::parse(ByteView encoded) {
  if (encoded.size() != kMlDsa87PublicKeyBytes) return fail(MlDsaError::InvalidPublicKey);
  MlDsa87PublicKey key;
  std::copy(encoded.begin(), encoded.end(), key.encoded_.begin());
  return key;
}

std::span<const std::uint8_t, kMlDsa87PublicKeyBytes> MlDsa87PublicKey::encoded() const noexcept { return encoded_; }

bool MlDsa87PublicKey::verify(ByteView message, ByteView signature) const {
  return ml_dsa::verify_with_context(encoded_, message, {}, signature);
}

Expected<MlDsa87PrivateKey, MlDsaError> MlDsa87PrivateKey::from_seed(ByteView seed) {
  if (seed.size() != kMlDsa87SeedBytes) return fail(MlDsaError::InvalidSeedLength);
  SecureBytes expanded(kMlDsa87PrivateKeyBytes);
  std::array<std::uint8_t, kMlDsa87PublicKeyBytes> encoded_public_key{};
  ml_dsa::generate_key_pair(seed.first<kMlDsa87SeedBytes>(), encoded_public_key,
                            std::span<std::uint8_t, kMlDsa87PrivateKeyBytes>(expanded.data(), expanded.size()));
  // The encoding has the exact length, so parsing it cannot fail.
  auto public_key = MlDsa87PublicKey::parse(encoded_public_key);
  return MlDsa87PrivateKey(std::move(expanded), std::move(*public_key));
}

Expected<MlDsa87Signature, MlDsaError> MlDsa87PrivateKey::sign(ByteView message) const {
  SecretArray<ml_dsa::kSeedBytes> randomness;
  if (!platform::fill_os_random(randomness.bytes())) return fail(MlDsaError::RandomUnavailable);
  MlDsa87Signature signature{};
  const auto private_key = std::span<const std::uint8_t, kMlDsa87PrivateKeyBytes>(expanded_.data(), expanded_.size());
  // An empty context never exceeds the limit.
  static_cast<void>(ml_dsa::sign_with_context(private_key, message, {}, randomness.bytes(), signature));
  return signature;
}

}  // namespace tessal::pq
