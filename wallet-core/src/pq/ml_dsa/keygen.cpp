// Key generation from the 32-byte seed xi.
//
// References:
//   FIPS 204, Algorithm 6 (ML-DSA.KeyGen_internal), Algorithm 35 (Power2Round)
#include <algorithm>
#include <array>

#include "pq/keccak.hpp"
#include "pq/ml_dsa/encoding.hpp"
#include "pq/ml_dsa/field.hpp"
#include "pq/ml_dsa/ml_dsa_internal.hpp"
#include "pq/ml_dsa/ntt.hpp"
#include "pq/ml_dsa/rounding.hpp"
#include "pq/ml_dsa/sampling.hpp"

namespace tessal::pq::ml_dsa {
namespace {

// The secret values key generation computes, plain data wiped as one block.
struct KeyGenerationValues {
  std::array<std::uint8_t, kSeedBytes + 2> seed_input;
  std::array<std::uint8_t, 2 * kSeedBytes + kPrivateSeedBytes> expanded_seed;  // rho || rho' || K
  VectorL s1_hat;
  VectorK t;
  VectorK t1;
};

// Everything key generation computes; the private parts are wiped on the way
// out (the decoded key wipes itself). A-hat comes from the public rho.
struct KeyGenerationScratch {
  PrivateKeyParts parts;
  KeyGenerationValues values{};
  Matrix matrix;  // filled by expand_matrix

  KeyGenerationScratch() = default;
  KeyGenerationScratch(const KeyGenerationScratch&) = delete;
  KeyGenerationScratch& operator=(const KeyGenerationScratch&) = delete;
  ~KeyGenerationScratch() { wipe_object(values); }
};

}  // namespace

void generate_key_pair(SeedView seed, std::span<std::uint8_t, kPublicKeyBytes> public_key,
                       std::span<std::uint8_t, kPrivateKeyBytes> private_key) noexcept {
  KeyGenerationScratch scratch;
  PrivateKeyParts& parts = scratch.parts;
  KeyGenerationValues& values = scratch.values;

  // (rho, rho', K) = H(xi || k || l, 128)
  std::copy(seed.begin(), seed.end(), values.seed_input.begin());
  values.seed_input[kSeedBytes] = static_cast<std::uint8_t>(kRows);
  values.seed_input[kSeedBytes + 1] = static_cast<std::uint8_t>(kColumns);
  keccak::shake256(values.seed_input, values.expanded_seed);
  const auto expanded = std::span<const std::uint8_t>(values.expanded_seed);
  std::copy_n(expanded.begin(), kSeedBytes, parts.rho.begin());
  const auto rho_prime = expanded.subspan<kSeedBytes, kPrivateSeedBytes>();
  std::copy_n(expanded.begin() + kSeedBytes + kPrivateSeedBytes, kSeedBytes, parts.key.begin());

  expand_matrix(parts.rho, scratch.matrix);
  expand_secrets(rho_prime, parts.s1, parts.s2);

  // t = NTT^-1(A-hat o NTT(s1)) + s2, then split into t1 and t0.
  values.s1_hat = parts.s1;
  ntt_all(values.s1_hat);
  multiply_matrix_vector(scratch.matrix, values.s1_hat, values.t);
  inverse_ntt_all(values.t);
  for (std::size_t row = 0; row < kRows; ++row) {
    for (std::size_t i = 0; i < kDegree; ++i) {
      const SplitCoefficient split = power2round(reduce_fully(values.t[row][i] + parts.s2[row][i]));
      values.t1[row][i] = split.high;
      parts.t0[row][i] = split.low;
    }
  }

  encode_public_key(parts.rho, values.t1, public_key);
  keccak::shake256(public_key, parts.tr);
  encode_private_key(parts, private_key);
}

}  // namespace tessal::pq::ml_dsa
