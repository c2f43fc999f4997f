// Byte encoding of polynomials with 12-bit coefficients.
//
// References:
//   FIPS 203, Algorithm 5 (ByteEncode_d) with d = 12
#pragma once

#include <cstdint>
#include <span>

#include "pq/ml_kem/polynomial.hpp"

namespace tessal::pq::ml_kem {

// ByteEncode12 of the coefficients taken mod q: each coefficient, in (-q, q), is first
// moved to [0, q) without a branch; little-endian 12-bit fields, two per three bytes.
void byte_encode_12(const Polynomial& polynomial, std::span<std::uint8_t, kEncodedPolynomialBytes> output) noexcept;

void byte_encode_12(const PolynomialVector& vector, std::span<std::uint8_t, kEncodedVectorBytes> output) noexcept;

}  // namespace tessal::pq::ml_kem
