// Arithmetic in Z_q for q = 8380417: Montgomery and Barrett-style reduction,
// and the branch-free helpers for centred representatives and norms.
//
// References:
//   FIPS 204, Section 2.3 (mod and mod+-), Section 7.6 (arithmetic under the NTT)
//   FIPS 204, Appendix A (Montgomery multiplication)
#pragma once

#include <cstdint>

#include "pq/ml_dsa/params.hpp"

namespace tessal::pq::ml_dsa {

// q^-1 mod 2^32, by Newton's iteration x <- x (2 - q x): q q = 1 mod 8, and
// every step doubles the number of correct low bits.
inline constexpr std::uint32_t kModulusInverse = [] {
  std::uint32_t inverse = static_cast<std::uint32_t>(kModulus);
  for (int step = 0; step < 5; ++step) inverse *= 2u - static_cast<std::uint32_t>(kModulus) * inverse;
  return inverse;
}();
static_assert(kModulusInverse * static_cast<std::uint32_t>(kModulus) == 1u);

// a * 2^-32 mod q, in (-q, q), for |a| < 2^31 q.
[[nodiscard]] constexpr std::int32_t montgomery_reduce(std::int64_t a) noexcept {
  const auto t = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * kModulusInverse);
  return static_cast<std::int32_t>((a - static_cast<std::int64_t>(t) * kModulus) >> 32);
}

// a mod q as a value in (-q, q), for |a| < 2^31 - 2^22. Uses q = 2^23 - 2^13 + 1:
// subtracting round(a / 2^23) q leaves at most 2^22 + 2^8 (2^13 - 1) in magnitude.
[[nodiscard]] constexpr std::int32_t reduce_partially(std::int32_t a) noexcept {
  const std::int32_t quotient = (a + (1 << 22)) >> 23;
  return a - quotient * kModulus;
}

// a + q when a is negative: maps (-q, q) onto [0, q).
[[nodiscard]] constexpr std::int32_t add_modulus_if_negative(std::int32_t a) noexcept {
  return a + ((a >> 31) & kModulus);
}

// The representative of a mod q in [0, q), for |a| < 2^31 - 2^22.
[[nodiscard]] constexpr std::int32_t reduce_fully(std::int32_t a) noexcept {
  return add_modulus_if_negative(reduce_partially(a));
}

// a mod+- q, in [-(q - 1) / 2, (q - 1) / 2], for |a| < 2^31 - 2^22.
[[nodiscard]] constexpr std::int32_t centred(std::int32_t a) noexcept {
  const std::int32_t value = reduce_fully(a);
  const std::int32_t above_half = ((kModulus - 1) / 2 - value) >> 31;  // all ones when value > (q - 1) / 2
  return value - (kModulus & above_half);
}

[[nodiscard]] constexpr std::int32_t absolute(std::int32_t a) noexcept {
  const std::int32_t sign = a >> 31;
  return (a ^ sign) - sign;
}

// True when some centred coefficient has |c| >= bound. Looks at every
// coefficient whatever it finds, so only the verdict depends on the values.
[[nodiscard]] constexpr bool norm_reaches(const Polynomial& polynomial, std::int32_t bound) noexcept {
  std::int32_t reached = 0;
  for (const std::int32_t coefficient : polynomial) reached |= (bound - 1 - absolute(coefficient)) >> 31;
  return reached != 0;
}

template <std::size_t Count>
[[nodiscard]] constexpr bool norm_reaches(const std::array<Polynomial, Count>& vector, std::int32_t bound) noexcept {
  bool reached = false;
  for (const Polynomial& polynomial : vector) reached = reached | norm_reaches(polynomial, bound);
  return reached;
}

}  // namespace tessal::pq::ml_dsa
