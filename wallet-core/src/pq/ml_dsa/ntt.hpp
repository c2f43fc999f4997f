// The number-theoretic transform of R_q and the vector arithmetic built on it.
//
// References:
//   FIPS 204, Algorithm 41 (NTT), Algorithm 42 (NTT^-1), Algorithms 44-49
//   (arithmetic in the NTT domain), Appendix B (the zeta table)
//
// Products in the NTT domain are Montgomery products (they carry a factor
// 2^-32); the inverse transform multiplies that factor back out, so every
// inverse_ntt must follow exactly one layer of multiply_montgomery.
#pragma once

#include "pq/ml_dsa/params.hpp"

namespace tessal::pq::ml_dsa {

// In place. Input coefficients below q in magnitude; output below 9q.
void ntt(Polynomial& polynomial) noexcept;

// In place, and multiplies by 2^32 to cancel one Montgomery product. Input
// coefficients below 8q in magnitude; output in (-q, q).
void inverse_ntt(Polynomial& polynomial) noexcept;

// result = a * b * 2^-32 coefficient-wise, in (-q, q); inputs below 9q in magnitude.
void multiply_montgomery(const Polynomial& a, const Polynomial& b, Polynomial& result) noexcept;

// result += a * b * 2^-32 coefficient-wise (no reduction of the sum).
void multiply_add_montgomery(const Polynomial& a, const Polynomial& b, Polynomial& result) noexcept;

// result[i] = sum_j matrix[i][j] o vector[j], each entry below 7q in magnitude.
void multiply_matrix_vector(const Matrix& matrix, const VectorL& vector, VectorK& result) noexcept;

template <std::size_t Count>
void ntt_all(std::array<Polynomial, Count>& vector) noexcept {
  for (Polynomial& polynomial : vector) ntt(polynomial);
}

template <std::size_t Count>
void inverse_ntt_all(std::array<Polynomial, Count>& vector) noexcept {
  for (Polynomial& polynomial : vector) inverse_ntt(polynomial);
}

}  // namespace tessal::pq::ml_dsa
