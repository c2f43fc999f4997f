// Verification. Everything here is public, so it may branch freely; it must
// only never crash or accept on malformed input.
//
// References:
//   FIPS 204, Algorithm 8 (ML-DSA.Verify_internal), Algorithm 3 (ML-DSA.Verify),
//   Algorithm 40 (UseHint)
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
#include "tessal/core/constant_time.hpp"

namespace tessal::pq::ml_dsa {
namespace {

// Holds every intermediate of one verification in a single value-initialised block; nothing here
// is secret, so nothing is wiped. The commitment buffer is filled in two steps: mu goes into its
// first kMuBytes, then w1Encode(w1') after them, and the whole buffer is hashed.
struct VerificationState {
  Seed rho{};
  VectorK t1{};
  DecodedSignature signature{};
  Matrix matrix{};
  VectorK w_approximate{};
  Polynomial challenge_hat{};
  std::array<std::uint8_t, kTrBytes> tr{};
  std::array<std::uint8_t, kMuBytes + kW1Bytes> commitment{};  // mu || w1Encode(w1')
  std::array<std::uint8_t, kChallengeSeedBytes> challenge_seed{};
};

}  // namespace

bool verify_framed(PublicKeyView public_key, ByteView prefix, ByteView message, ByteView signature) noexcept {
  // The length must be checked first, because the fixed-extent span built below reads exactly
  // kSignatureBytes from signature.data().
  if (signature.size() != kSignatureBytes) return false;
  VerificationState state_storage;
  VerificationState* const state = &state_storage;
  decode_public_key(public_key, state->rho, state->t1);
  // A false return from decode_signature rejects the signature before any hashing or matrix work.
  if (!decode_signature(std::span<const std::uint8_t, kSignatureBytes>(signature.data(), kSignatureBytes),
                        state->signature)) {
    return false;
  }
  VectorL& z = state->signature.z;
  // The bound on z is the same one signing enforces. It must be checked here, before z is
  // transformed in place below.
  if (norm_reaches(z, kGamma1 - kBeta)) return false;

  // mu = H(H(pk, 64) || M', 64)
  keccak::shake256(public_key, state->tr);
  // mu is written straight into the head of commitment, so no copy is needed before the final
  // hash.
  compute_mu(state->tr, prefix, message,
             std::span<std::uint8_t, kMuBytes>(state->commitment.data(), kMuBytes));

  // w'_approx = NTT^-1(A-hat o NTT(z) - NTT(c) o NTT(t1 2^d))
  expand_matrix(state->rho, state->matrix);
  sample_in_ball(state->signature.challenge_seed, state->challenge_hat);
  ntt(state->challenge_hat);
  // From here on, the signature's z holds NTT(z) rather than the decoded coefficients.
  ntt_all(z);
  multiply_matrix_vector(state->matrix, z, state->w_approximate);
  for (std::size_t row = 0; row < kRows; ++row) {
    Polynomial& t1 = state->t1[row];
    // Shifting by kDroppedBits gives t1 * 2^d in place; t1 is not read again afterwards.
    for (std::int32_t& coefficient : t1) coefficient <<= kDroppedBits;
    ntt(t1);
    Polynomial& w = state->w_approximate[row];
    for (std::size_t i = 0; i < kDegree; ++i) {
      // Subtracts the pointwise product c-hat o NTT(t1 2^d) from the accumulated A-hat o NTT(z),
      // row by row.
      w[i] -= montgomery_reduce(static_cast<std::int64_t>(state->challenge_hat[i]) * t1[i]);
    }
    inverse_ntt(w);
    // w1' = UseHint(h, w'_approx), encoded in place of w'_approx
    for (std::size_t i = 0; i < kDegree; ++i) w[i] = use_hint(state->signature.hint[row][i], add_modulus_if_negative(w[i]));
  }
  encode_w1(state->w_approximate, std::span<std::uint8_t, kW1Bytes>(state->commitment.data() + kMuBytes, kW1Bytes));
  keccak::shake256(state->commitment, state->challenge_seed);
  // The signature is accepted only when the recomputed c~ equals the c~ carried in the signature.
  return ct::equal(state->challenge_seed, state->signature.challenge_seed);
}

bool verify_with_context(PublicKeyView public_key, ByteView message, ByteView context, ByteView signature) noexcept {
  // Builds M' = 0 || |ctx| || ctx: prefix[0] stays 0 from value-initialisation. For a context
  // "ab", the view covers the 4 bytes 00 02 'a' 'b'.
  if (context.size() > kMaxContextBytes) return false;
  std::array<std::uint8_t, 2 + kMaxContextBytes> prefix{};
  prefix[1] = static_cast<std::uint8_t>(context.size());
  std::copy(context.begin(), context.end(), prefix.begin() + 2);
  return verify_framed(public_key, ByteView(prefix.data(), 2 + context.size()), message, signature);
}

}  // namespace tessal::pq::ml_dsa
