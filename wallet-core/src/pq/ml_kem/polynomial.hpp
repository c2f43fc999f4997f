// Polynomials of R_q = Z_q[X] / (X^256 + 1) and vectors of them for ML-KEM-1024.
//
// References:
//   FIPS 203, Section 2.4 (R_q, T_q) and Section 8 (ML-KEM-1024: k = 4, eta1 = eta2 = 2)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "tessal/core/secure_memory.hpp"

namespace tessal::pq::ml_kem {

inline constexpr std::size_t kDegree = 256;
inline constexpr std::size_t kRank = 4;  // k for ML-KEM-1024
inline constexpr std::size_t kSeedBytes = 32;
inline constexpr std::size_t kEncodedPolynomialBytes = 384;  // 256 coefficients of 12 bits
inline constexpr std::size_t kEncodedVectorBytes = kRank * kEncodedPolynomialBytes;

struct Polynomial {
  std::array<std::int16_t, kDegree> coefficients{};

  std::int16_t& operator[](std::size_t index) noexcept { return coefficients[index]; }
  std::int16_t operator[](std::size_t index) const noexcept { return coefficients[index]; }
};

using PolynomialVector = std::array<Polynomial, kRank>;
using PolynomialMatrix = std::array<PolynomialVector, kRank>;

// A vector of secret polynomials that wipes itself when it leaves scope.
class SecretPolynomialVector {
 public:
  SecretPolynomialVector() noexcept = default;
  ~SecretPolynomialVector() { secure_wipe(&vector_, sizeof(vector_)); }
  SecretPolynomialVector(const SecretPolynomialVector&) = delete;
  SecretPolynomialVector& operator=(const SecretPolynomialVector&) = delete;

  Polynomial& operator[](std::size_t index) noexcept { return vector_[index]; }
  const Polynomial& operator[](std::size_t index) const noexcept { return vector_[index]; }
  PolynomialVector& get() noexcept { return vector_; }
  const PolynomialVector& get() const noexcept { return vector_; }

 private:
  PolynomialVector vector_{};
};

}  // namespace tessal::pq::ml_kem
