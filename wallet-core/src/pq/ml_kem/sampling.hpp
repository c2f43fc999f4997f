// Sampling polynomials for ML-KEM: uniform in T_q from a public seed, and
// centred binomial from pseudorandom bytes.
//
// References:
//   FIPS 203, Algorithm 7 (SampleNTT), Algorithm 8 (SamplePolyCBD_eta),
//   Section 4.1 (PRF_eta = SHAKE256, XOF = SHAKE128)
#pragma once

#include <cstdint>
#include <span>

#include "pq/ml_kem/polynomial.hpp"

namespace tessal::pq::ml_kem {

inline constexpr std::size_t kCbdEta2Bytes = 64 * 2;

// SampleNTT(rho || column || row): rejection sampling of 12-bit values below q from
// SHAKE128. The seed is public, so the variable loop count leaks nothing.
void sample_ntt(std::span<const std::uint8_t, kSeedBytes> rho, std::uint8_t column, std::uint8_t row,
                Polynomial& output) noexcept;

// SamplePolyCBD_2 on 128 bytes: each coefficient is (b0 + b1) - (b2 + b3) of its four bits,
// in [-2, 2]. Arithmetic only, no branch or table on the bytes.
void sample_poly_cbd_eta2(std::span<const std::uint8_t, kCbdEta2Bytes> bytes, Polynomial& output) noexcept;

// PRF_2(sigma, counter) = SHAKE256(sigma || counter) squeezed to 128 bytes.
void prf_eta2(std::span<const std::uint8_t, kSeedBytes> sigma, std::uint8_t counter,
              std::span<std::uint8_t, kCbdEta2Bytes> output) noexcept;

}  // namespace tessal::pq::ml_kem
