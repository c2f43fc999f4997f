// Pseudorandom sampling of ML-DSA: the public matrix, the secret vectors, the
// masking vector and the challenge polynomial.
//
// References:
//   FIPS 204, Algorithm 29 (SampleInBall), Algorithm 30 (RejNTTPoly),
//   Algorithm 31 (RejBoundedPoly), Algorithm 32 (ExpandA), Algorithm 33
//   (ExpandS), Algorithm 34 (ExpandMask), Section 3.7 (H = SHAKE256, G = SHAKE128)
#pragma once

#include <cstdint>
#include <span>

#include "pq/ml_dsa/params.hpp"

namespace tessal::pq::ml_dsa {

// A-hat from rho, already in the NTT domain, entries in [0, q).
void expand_matrix(std::span<const std::uint8_t, kSeedBytes> rho, Matrix& matrix) noexcept;

// (s1, s2) from rho', coefficients in [-eta, eta].
void expand_secrets(std::span<const std::uint8_t, kPrivateSeedBytes> rho_prime, VectorL& s1, VectorK& s2) noexcept;

// y from rho'' and the counter kappa, coefficients in (-gamma1, gamma1].
void expand_mask(std::span<const std::uint8_t, kPrivateSeedBytes> rho_double_prime, std::uint16_t kappa,
                 VectorL& y) noexcept;

// The challenge c from c~: exactly 60 coefficients are +-1, the rest 0. The
// placement makes no memory access that depends on the sampled positions, and
// the skipped bytes (j > i) are independent of the positions kept.
void sample_in_ball(std::span<const std::uint8_t, kChallengeSeedBytes> challenge_seed, Polynomial& challenge) noexcept;

}  // namespace tessal::pq::ml_dsa
