// Signing: the rejection loop of ML-DSA over a decoded private key.
//
// References:
//   FIPS 204, Algorithm 7 (ML-DSA.Sign_internal), Algorithm 2 (ML-DSA.Sign),
//   Algorithms 36-39 (Decompose, HighBits, LowBits, MakeHint)
//
// The loop decisions (the norm checks and the hint count) are public by
// design; everything that feeds them is computed without branches or memory
// indices that depend on secret values.
#include <algorithm>
#include <array>

#include "pq/keccak.hpp"
#include "pq/ml_dsa/encoding.hpp"
#include "pq/ml_dsa/field.hpp"
#include "pq/ml_dsa/message.hpp"
#include "pq/ml_dsa/ml_dsa_internal.hpp"
#include "pq/ml_dsa/ntt.hpp"
#include "pq/ml_dsa/rounding.hpp"
#include "pq/ml_dsa/sampling.hpp"

namespace tessal::pq::ml_dsa {
namespace {

// The values signing derives from the private key, and the loop's working
// polynomials. Plain data, wiped as one block on the way out.
struct SigningValues {
  VectorL s1_hat;
  VectorK s2_hat;
  VectorK t0_hat;
  std::array<std::uint8_t, kMuBytes> mu;
  std::array<std::uint8_t, kPrivateSeedBytes> rho_double_prime;  // rho''
  std::array<std::uint8_t, kMuBytes + kW1Bytes> commitment;      // mu || w1Encode(w1)
  std::array<std::uint8_t, kChallengeSeedBytes> challenge_seed;  // c~
  VectorL y;
  VectorL z;
  VectorK w;        // w, then w - c s2
  VectorK w1;
  VectorK product;  // c s2, then c t0
  VectorK hint;
  Polynomial challenge_hat;
};

// Everything signing computes from the private key; the decoded key wipes
// itself. A-hat comes from the public rho and needs no wiping.
struct SigningScratch {
  PrivateKeyParts parts;
  SigningValues values{};
  Matrix matrix;  // filled by expand_matrix

  SigningScratch() = default;
  SigningScratch(const SigningScratch&) = delete;
  SigningScratch& operator=(const SigningScratch&) = delete;
  ~SigningScratch() { wipe_object(values); }
};

// result = NTT^-1(c-hat o vector[i]) for each entry, in (-q, q).
template <std::size_t Count>
void multiply_by_challenge(const Polynomial& challenge_hat, const std::array<Polynomial, Count>& vector,
                           std::array<Polynomial, Count>& result) noexcept {
  for (std::size_t i = 0; i < Count; ++i) {
    multiply_montgomery(challenge_hat, vector[i], result[i]);
    inverse_ntt(result[i]);
  }
}

// One pass of the loop with mask counter kappa; true when it produced a signature.
[[nodiscard]] bool attempt_signature(const Matrix& matrix, SigningValues& values, std::uint16_t kappa) noexcept {
  // w = NTT^-1(A-hat o NTT(y)); w1 = HighBits(w)
  expand_mask(values.rho_double_prime, kappa, values.y);
  values.z = values.y;
  ntt_all(values.z);
  multiply_matrix_vector(matrix, values.z, values.w);
  inverse_ntt_all(values.w);
  for (std::size_t row = 0; row < kRows; ++row) {
    for (std::size_t i = 0; i < kDegree; ++i) {
      values.w[row][i] = add_modulus_if_negative(values.w[row][i]);
      values.w1[row][i] = high_bits(values.w[row][i]);
    }
  }

  // c~ = H(mu || w1Encode(w1), 64); c = SampleInBall(c~)
  encode_w1(values.w1, std::span<std::uint8_t, kW1Bytes>(values.commitment.data() + kMuBytes, kW1Bytes));
  keccak::shake256(values.commitment, values.challenge_seed);
  sample_in_ball(values.challenge_seed, values.challenge_hat);
  ntt(values.challenge_hat);

  // z = y + c s1
  multiply_by_challenge(values.challenge_hat, values.s1_hat, values.z);
  for (std::size_t column = 0; column < kColumns; ++column) {
    for (std::size_t i = 0; i < kDegree; ++i) values.z[column][i] = centred(values.z[column][i] + values.y[column][i]);
  }
  if (norm_reaches(values.z, kGamma1 - kBeta)) return false;

  // r0 = LowBits(w - c s2)
  multiply_by_challenge(values.challenge_hat, values.s2_hat, values.product);
  std::int32_t low_too_large = 0;
  for (std::size_t row = 0; row < kRows; ++row) {
    for (std::size_t i = 0; i < kDegree; ++i) {
      const std::int32_t difference = reduce_fully(values.w[row][i] - values.product[row][i]);
      values.w[row][i] = difference;
      low_too_large |= (kGamma2 - kBeta - 1 - absolute(low_bits(difference))) >> 31;
    }
  }
  if (low_too_large != 0) return false;

  // h = MakeHint(-c t0, w - c s2 + c t0)
  multiply_by_challenge(values.challenge_hat, values.t0_hat, values.product);
  for (Polynomial& polynomial : values.product) {
    for (std::int32_t& coefficient : polynomial) coefficient = centred(coefficient);
  }
  if (norm_reaches(values.product, kGamma2)) return false;
  std::int32_t hint_count = 0;
  for (std::size_t row = 0; row < kRows; ++row) {
    for (std::size_t i = 0; i < kDegree; ++i) {
      const std::int32_t with_t0 = reduce_fully(values.w[row][i] + values.product[row][i]);
      values.hint[row][i] = make_hint(with_t0, values.w[row][i]);
      hint_count += values.hint[row][i];
    }
  }
  return hint_count <= static_cast<std::int32_t>(kMaxHints);
}

}  // namespace

void sign_framed(PrivateKeyView private_key, ByteView prefix, ByteView message, SeedView randomness,
                 SignatureOut signature) noexcept {
  SigningScratch scratch;
  PrivateKeyParts& parts = scratch.parts;
  SigningValues& values = scratch.values;
  decode_private_key(private_key, parts);
  values.s1_hat = parts.s1;
  values.s2_hat = parts.s2;
  values.t0_hat = parts.t0;
  ntt_all(values.s1_hat);
  ntt_all(values.s2_hat);
  ntt_all(values.t0_hat);
  expand_matrix(parts.rho, scratch.matrix);

  // mu = H(tr || M', 64); rho'' = H(K || rnd || mu, 64)
  compute_mu(parts.tr, prefix, message, values.mu);
  keccak::Sponge sponge = keccak::Sponge::shake256();
  sponge.absorb(parts.key);
  sponge.absorb(randomness);
  sponge.absorb(values.mu);
  sponge.squeeze(values.rho_double_prime);
  std::copy(values.mu.begin(), values.mu.end(), values.commitment.begin());

  for (std::uint16_t kappa = 0;; kappa = static_cast<std::uint16_t>(kappa + kColumns)) {
    if (attempt_signature(scratch.matrix, values, kappa)) break;
  }
  encode_signature(values.challenge_seed, values.z, values.hint, signature);
}

Expected<void, ContextError> sign_with_context(PrivateKeyView private_key, ByteView message, ByteView context,
                                               SeedView randomness, SignatureOut signature) noexcept {
  if (context.size() > kMaxContextBytes) return fail(ContextError::TooLong);
  std::array<std::uint8_t, 2 + kMaxContextBytes> prefix{};
  prefix[1] = static_cast<std::uint8_t>(context.size());
  std::copy(context.begin(), context.end(), prefix.begin() + 2);
  sign_framed(private_key, ByteView(prefix.data(), 2 + context.size()), message, randomness, signature);
  return {};
}

}  // namespace tessal::pq::ml_dsa
