// The number-theoretic transform of ML-KEM and multiplication in T_q.
//
// References:
//   FIPS 203, Algorithm 9 (NTT), Algorithm 10 (NTT^-1),
//   Algorithm 11 (MultiplyNTTs), Algorithm 12 (BaseCaseMultiply)
#pragma once

#include "pq/ml_kem/polynomial.hpp"

namespace tessal::pq::ml_kem {

// In place. Takes coefficients of magnitude below q and leaves them Barrett-reduced.
void ntt(Polynomial& polynomial) noexcept;

// In place. Takes coefficients of magnitude below q and leaves them in (-q, q).
void inverse_ntt(Polynomial& polynomial) noexcept;

// result += a * b * 2^-16 in T_q: the Montgomery factor is left for the caller to
// remove once, after a whole inner product. Inputs of magnitude below q; each call
// adds less than 2q in magnitude to every coefficient of the result.
void multiply_ntts_accumulate(const Polynomial& a, const Polynomial& b, Polynomial& result) noexcept;

}  // namespace tessal::pq::ml_kem
