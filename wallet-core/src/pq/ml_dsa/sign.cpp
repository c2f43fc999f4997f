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

// Everything signing computes; all of it is wiped on the way out.
struct SigningScratch {
  PrivateKeyParts parts;
  Matrix matrix{};
  VectorL s1_hat{};
  VectorK s2_hat{};
  VectorK t0_hat{};
  std::array<std::uint8_t, kMuBytes> mu{};
  std::array<std::uint8_t, kPrivateSeedBytes> rho_double_prime{};  // rho''
  std::array<std::uint8_t, kW1Bytes + kMuBytes> commitment{};      // mu || w1Encode(w1)
  std::array<std::uint8_t, kChallengeSeedBytes> challenge_seed{};  // c~
  VectorL y{};
  VectorL z{};
  VectorK w{};           // w, then w - c s2
  VectorK w1{};
  VectorK product{};     // c s2, then c t0
  VectorK hint{};
  Polynomial challenge_hat{};

  SigningScratch() = default;
  SigningScratch(const SigningScratch&) = delete;
  SigningScratch& operator=(const SigningScratch&) = delete;
  ~SigningScratch() { wipe_object(*this); }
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
[[nodiscard]] bool attempt_signature(SigningScratch& scratch, std::uint16_t kappa) noexcept {
  // w = NTT^-1(A-hat o NTT(y)); w1 = HighBits(w)
  expand_mask(scratch.rho_double_prime, kappa, scratch.y);
  scratch.z = scratch.y;
  ntt_all(scratch.z);
  multiply_matrix_vector(scratch.matrix, scratch.z, scratch.w);
  inverse_ntt_all(scratch.w);
  for (std::size_t row = 0; row < kRows; ++row) {
    for (std::size_t i = 0; i < kDegree; ++i) {
      scratch.w[row][i] = add_modulus_if_negative(scratch.w[row][i]);
      scratch.w1[row][i] = high_bits(scratch.w[row][i]);
    }
  }

  // c~ = H(mu || w1Encode(w1), 64); c = SampleInBall(c~)
  encode_w1(scratch.w1, std::span<std::uint8_t, kW1Bytes>(scratch.commitment.data() + kMuBytes, kW1Bytes));
  keccak::shake256(scratch.commitment, scratch.challenge_seed);
  sample_in_ball(scratch.challenge_seed, scratch.challenge_hat);
  ntt(scratch.challenge_hat);

  // z = y + c s1
  multiply_by_challenge(scratch.challenge_hat, scratch.s1_hat, scratch.z);
  for (std::size_t column = 0; column < kColumns; ++column) {
    for (std::size_t i = 0; i < kDegree; ++i) scratch.z[column][i] = centred(scratch.z[column][i] + scratch.y[column][i]);
  }
  if (norm_reaches(scratch.z, kGamma1 - kBeta)) return false;

  // r0 = LowBits(w - c s2)
  multiply_by_challenge(scratch.challenge_hat, scratch.s2_hat, scratch.product);
  std::int32_t low_too_large = 0;
  for (std::size_t row = 0; row < kRows; ++row) {
    for (std::size_t i = 0; i < kDegree; ++i) {
      const std::int32_t difference = reduce_fully(scratch.w[row][i] - scratch.product[row][i]);
      scratch.w[row][i] = difference;
      low_too_large |= (kGamma2 - kBeta - 1 - absolute(low_bits(difference))) >> 31;
    }
  }
  if (low_too_large != 0) return false;

  // h = MakeHint(-c t0, w - c s2 + c t0)
  multiply_by_challenge(scratch.challenge_hat, scratch.t0_hat, scratch.product);
  for (Polynomial& polynomial : scratch.product) {
    for (std::int32_t& coefficient : polynomial) coefficient = centred(coefficient);
  }
  if (norm_reaches(scratch.product, kGamma2)) return false;
  std::int32_t hint_count = 0;
  for (std::size_t row = 0; row < kRows; ++row) {
    for (std::size_t i = 0; i < kDegree; ++i) {
      const std::int32_t with_t0 = reduce_fully(scratch.w[row][i] + scratch.product[row][i]);
      scratch.hint[row][i] = make_hint(with_t0, scratch.w[row][i]);
      hint_count += scratch.hint[row][i];
    }
  }
  return hint_count <= static_cast<std::int32_t>(kMaxHints);
}

}  // namespace

void sign_framed(PrivateKeyView private_key, ByteView prefix, ByteView message, SeedView randomness,
                 SignatureOut signature) noexcept {
  SigningScratch scratch;
  decode_private_key(private_key, scratch.parts);
  scratch.s1_hat = scratch.parts.s1;
  scratch.s2_hat = scratch.parts.s2;
  scratch.t0_hat = scratch.parts.t0;
  ntt_all(scratch.s1_hat);
  ntt_all(scratch.s2_hat);
  ntt_all(scratch.t0_hat);
  expand_matrix(scratch.parts.rho, scratch.matrix);

  // mu = H(tr || M', 64); rho'' = H(K || rnd || mu, 64)
  compute_mu(scratch.parts.tr, prefix, message, scratch.mu);
  keccak::Sponge sponge = keccak::Sponge::shake256();
  sponge.absorb(scratch.parts.key);
  sponge.absorb(randomness);
  sponge.absorb(scratch.mu);
  sponge.squeeze(scratch.rho_double_prime);
  std::copy(scratch.mu.begin(), scratch.mu.end(), scratch.commitment.begin());

  for (std::uint16_t kappa = 0;; kappa = static_cast<std::uint16_t>(kappa + kColumns)) {
    if (attempt_signature(scratch, kappa)) break;
  }
  encode_signature(scratch.challenge_seed, scratch.z, scratch.hint, signature);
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
