// References:
//   FIPS 203, Section 4.3 (zeta = 17, BitRev7), Algorithms 9-12;
//   Appendix A (the tables of zeta^BitRev7(i) and zeta^(2 BitRev7(i) + 1))
#include "pq/ml_kem/ntt.hpp"

#include "pq/ml_kem/field.hpp"

namespace tessal::pq::ml_kem {
namespace {

constexpr std::int64_t kZeta = 17;  // a primitive 256th root of unity mod q

// Reverses the low 7 bits, so 1 maps to 64 and 3 maps to 96.
constexpr unsigned bit_reverse_7(unsigned value) {
  unsigned reversed = 0;
  for (int bit = 0; bit < 7; ++bit) reversed |= ((value >> bit) & 1u) << (6 - bit);
  return reversed;
}

// Uses plain repeated multiplication. It runs only at compile time here, with exponents at most 2
// * 127 + 1 = 255.
constexpr std::int64_t power_mod_q(std::int64_t base, unsigned exponent) {
  std::int64_t result = 1;
  for (unsigned i = 0; i < exponent; ++i) result = result * base % kModulus;
  return result;
}

// zeta^BitRev7(i) in Montgomery form.
constexpr std::array<std::int16_t, 128> make_zetas() {
  std::array<std::int16_t, 128> zetas{};
  // ntt reads indices 1..127 in ascending order and inverse_ntt reads them from 127 down to 1.
  // Neither loop reads zetas[0].
  for (unsigned i = 0; i < 128; ++i) zetas[i] = to_montgomery_constant(power_mod_q(kZeta, bit_reverse_7(i)));
  return zetas;
}

// zeta^(2 BitRev7(i) + 1) in Montgomery form: the moduli X^2 - gamma of T_q.
constexpr std::array<std::int16_t, 128> make_gammas() {
  std::array<std::int16_t, 128> gammas{};
  for (unsigned i = 0; i < 128; ++i) gammas[i] = to_montgomery_constant(power_mod_q(kZeta, 2 * bit_reverse_7(i) + 1));
  return gammas;
}

constexpr auto kZetas = make_zetas();
constexpr auto kGammas = make_gammas();
// 17^128 = -1 mod q means 17^256 = 1 with no smaller power equal to 1, so 17 has order 256.
static_assert(power_mod_q(kZeta, 128) == kModulus - 1, "17 must have order 256");

// 128^-1 mod q carried into Montgomery form, so one multiply_montgomery scales by 1/128.
constexpr std::int16_t kInverse128 = to_montgomery_constant(3303);
static_assert(3303 * 128 % kModulus == 1);

}  // namespace

void ntt(Polynomial& polynomial) noexcept {
  std::size_t zeta_index = 1;
  // Runs seven layers with length 128, 64, ..., 2. Block counts 1 + 2 + ... + 64 = 127 use exactly
  // one zeta each, and nothing is reduced between layers.
  for (std::size_t length = 128; length >= 2; length /= 2) {
    for (std::size_t start = 0; start < kDegree; start += 2 * length) {
      const std::int16_t zeta = kZetas[zeta_index++];
      for (std::size_t j = start; j < start + length; ++j) {
        // Each layer adds less than q to the magnitude: below 8q = 26632 after all seven.
        const std::int16_t product = multiply_montgomery(zeta, polynomial[j + length]);
        polynomial[j + length] = static_cast<std::int16_t>(polynomial[j] - product);
        polynomial[j] = static_cast<std::int16_t>(polynomial[j] + product);
      }
    }
  }
  // The single Barrett pass relies on every coefficient staying below 8q, which fits in int16.
  for (std::int16_t& coefficient : polynomial.coefficients) coefficient = barrett_reduce(coefficient);
}

void inverse_ntt(Polynomial& polynomial) noexcept {
  std::size_t zeta_index = 127;
  // Gentleman-Sande butterflies: each sum is Barrett-reduced at once, so magnitudes do not grow
  // across layers, and each difference is multiplied by the zeta.
  for (std::size_t length = 2; length <= 128; length *= 2) {
    for (std::size_t start = 0; start < kDegree; start += 2 * length) {
      const std::int16_t zeta = kZetas[zeta_index--];
      for (std::size_t j = start; j < start + length; ++j) {
        const std::int16_t first = polynomial[j];
        polynomial[j] = barrett_reduce(static_cast<std::int16_t>(first + polynomial[j + length]));
        polynomial[j + length] =
            multiply_montgomery(zeta, static_cast<std::int16_t>(polynomial[j + length] - first));
      }
    }
  }
  // kInverse128 carries a factor R, so one Montgomery multiply scales by exactly 1/128. The seven
  // layers leave a factor 128, not 256, because the transform stops at pairs.
  for (std::int16_t& coefficient : polynomial.coefficients) coefficient = multiply_montgomery(kInverse128, coefficient);
}

void multiply_ntts_accumulate(const Polynomial& a, const Polynomial& b, Polynomial& result) noexcept {
  for (std::size_t i = 0; i < kDegree / 2; ++i) {
    const std::int16_t a0 = a[2 * i], a1 = a[2 * i + 1];
    const std::int16_t b0 = b[2 * i], b1 = b[2 * i + 1];
    // Multiplies (a0 + a1 X)(b0 + b1 X) mod X^2 - gamma_i. The second Montgomery multiply by gamma
    // in Montgomery form cancels its own 2^-16, so every term carries exactly one 2^-16.
    const std::int16_t product_high = multiply_montgomery(multiply_montgomery(a1, b1), kGammas[i]);
    const std::int16_t even = static_cast<std::int16_t>(multiply_montgomery(a0, b0) + product_high);
    const std::int16_t odd = static_cast<std::int16_t>(multiply_montgomery(a0, b1) + multiply_montgomery(a1, b0));
    // Adds to result without reducing, so the caller must bound the number of accumulations to
    // keep the sums within int16.
    result[2 * i] = static_cast<std::int16_t>(result[2 * i] + even);
    result[2 * i + 1] = static_cast<std::int16_t>(result[2 * i + 1] + odd);
  }
}

}  // namespace tessal::pq::ml_kem
