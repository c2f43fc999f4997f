// References:
//   FIPS 204, Algorithm 41 (NTT), Algorithm 42 (NTT^-1), Appendix B (zetas)
#include "pq/ml_dsa/ntt.hpp"

#include <cstdint>

#include "pq/ml_dsa/field.hpp"

namespace tessal::pq::ml_dsa {
namespace {

constexpr std::int64_t kRootOfUnity = 1753;  // a primitive 512th root of unity mod q

constexpr std::int64_t power_mod(std::int64_t base, std::uint32_t exponent) {
  std::int64_t result = 1;
  base %= kModulus;
  while (exponent != 0) {
    if (exponent & 1u) result = result * base % kModulus;
    base = base * base % kModulus;
    exponent >>= 1;
  }
  return result;
}

constexpr std::uint32_t bit_reverse_8(std::uint32_t value) {
  std::uint32_t reversed = 0;
  for (int bit = 0; bit < 8; ++bit) reversed |= ((value >> bit) & 1u) << (7 - bit);
  return reversed;
}

constexpr std::int64_t kMontgomeryFactor = (std::int64_t{1} << 32) % kModulus;  // 2^32 mod q

// zetas[m] = 1753^BitRev8(m) mod q, stored times 2^32 (Montgomery form) and
// centred, so a Montgomery product with it is an ordinary product.
constexpr std::array<std::int32_t, kDegree> kZetas = [] {
  std::array<std::int32_t, kDegree> zetas{};
  for (std::uint32_t m = 0; m < kDegree; ++m) {
    const std::int64_t value = power_mod(kRootOfUnity, bit_reverse_8(m)) * kMontgomeryFactor % kModulus;
    zetas[m] = static_cast<std::int32_t>(value > kModulus / 2 ? value - kModulus : value);
  }
  return zetas;
}();

static_assert(power_mod(kRootOfUnity, 256) == kModulus - 1, "1753 must have order 512");

// The final scale of the inverse transform: 256^-1 * 2^64 mod q. As a
// Montgomery factor it divides by 256 and multiplies by 2^32.
constexpr std::int32_t kInverseScale = static_cast<std::int32_t>(
    power_mod(256, static_cast<std::uint32_t>(kModulus - 2)) * kMontgomeryFactor % kModulus * kMontgomeryFactor %
    kModulus);

// Sums double at most once per layer and the differences leave each
// Montgomery product below q. From inputs below 8q they would reach 128q
// after four layers, so the fourth layer reduces its sums below q; the last
// four then leave them below 16q, within the final product's range.
template <bool ReduceSums>
void inverse_ntt_layer(Polynomial& polynomial, std::size_t length, std::size_t& m) noexcept {
  for (std::size_t start = 0; start < kDegree; start += 2 * length) {
    const std::int64_t minus_zeta = -kZetas[--m];
    for (std::size_t j = start; j < start + length; ++j) {
      const std::int32_t t = polynomial[j];
      const std::int32_t sum = t + polynomial[j + length];
      polynomial[j] = ReduceSums ? reduce_partially(sum) : sum;
      polynomial[j + length] = montgomery_reduce(minus_zeta * (t - polynomial[j + length]));
    }
  }
}

}  // namespace

void ntt(Polynomial& polynomial) noexcept {
  std::size_t m = 0;
  for (std::size_t length = 128; length >= 1; length /= 2) {
    for (std::size_t start = 0; start < kDegree; start += 2 * length) {
      const std::int64_t zeta = kZetas[++m];
      for (std::size_t j = start; j < start + length; ++j) {
        const std::int32_t t = montgomery_reduce(zeta * polynomial[j + length]);
        polynomial[j + length] = polynomial[j] - t;
        polynomial[j] = polynomial[j] + t;
      }
    }
  }
}

void inverse_ntt(Polynomial& polynomial) noexcept {
  constexpr std::size_t kReducingLength = 8;  // the fourth layer
  std::size_t m = kDegree;
  for (std::size_t length = 1; length < kDegree; length *= 2) {
    if (length == kReducingLength) {
      inverse_ntt_layer<true>(polynomial, length, m);
    } else {
      inverse_ntt_layer<false>(polynomial, length, m);
    }
  }
  for (std::int32_t& coefficient : polynomial) {
    coefficient = montgomery_reduce(static_cast<std::int64_t>(kInverseScale) * coefficient);
  }
}

void multiply_montgomery(const Polynomial& a, const Polynomial& b, Polynomial& result) noexcept {
  for (std::size_t i = 0; i < kDegree; ++i) result[i] = montgomery_reduce(static_cast<std::int64_t>(a[i]) * b[i]);
}

void multiply_add_montgomery(const Polynomial& a, const Polynomial& b, Polynomial& result) noexcept {
  for (std::size_t i = 0; i < kDegree; ++i) result[i] += montgomery_reduce(static_cast<std::int64_t>(a[i]) * b[i]);
}

void multiply_matrix_vector(const Matrix& matrix, const VectorL& vector, VectorK& result) noexcept {
  for (std::size_t row = 0; row < kRows; ++row) {
    multiply_montgomery(matrix[row][0], vector[0], result[row]);
    for (std::size_t column = 1; column < kColumns; ++column) {
      multiply_add_montgomery(matrix[row][column], vector[column], result[row]);
    }
  }
}

}  // namespace tessal::pq::ml_dsa
