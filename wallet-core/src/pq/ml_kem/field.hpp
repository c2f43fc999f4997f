// Arithmetic modulo q = 3329 on signed 16-bit coefficients: Montgomery
// multiplication (R = 2^16), Barrett reduction and the move to [0, q).
// Every function is branch-free, so it may run on secret coefficients.
//
// References:
//   FIPS 203, Section 2.3 (Z_q, the modulus q = 3329) and Section 4.3 (the NTT's zeta = 17)
#pragma once

#include <cstdint>

namespace tessal::pq::ml_kem {

inline constexpr std::int16_t kModulus = 3329;

// q^-1 mod 2^16, found by Newton iteration x <- x (2 - q x), each step doubling the correct bits.
constexpr std::uint16_t compute_modulus_inverse() {
  std::uint32_t inverse = kModulus;  // q * q = 1 mod 8 for odd q: three bits right
  for (int step = 0; step < 4; ++step) inverse = inverse * (2u - static_cast<std::uint32_t>(kModulus) * inverse);
  return static_cast<std::uint16_t>(inverse);
}
inline constexpr std::uint16_t kModulusInverse = compute_modulus_inverse();
static_assert(static_cast<std::uint16_t>(kModulusInverse * static_cast<std::uint32_t>(kModulus)) == 1);

// x * R mod q for a plain residue x, as a centred representative.
constexpr std::int16_t to_montgomery_constant(std::int64_t value) {
  std::int64_t residue = ((value % kModulus) + kModulus) % kModulus;
  residue = (residue << 16) % kModulus;
  return static_cast<std::int16_t>(residue > kModulus / 2 ? residue - kModulus : residue);
}

// a * 2^-16 mod q, in (-q, q), for |a| < q * 2^15.
[[nodiscard]] constexpr std::int16_t montgomery_reduce(std::int32_t value) noexcept {
  const auto low = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) * kModulusInverse));
  return static_cast<std::int16_t>((value - static_cast<std::int32_t>(low) * kModulus) >> 16);
}

// a * b * 2^-16 mod q, in (-q, q), when |a * b| < q * 2^15.
[[nodiscard]] constexpr std::int16_t multiply_montgomery(std::int16_t a, std::int16_t b) noexcept {
  return montgomery_reduce(static_cast<std::int32_t>(a) * b);
}

// The centred representative of a mod q, in [-(q - 1) / 2, (q - 1) / 2], for any 16-bit a.
[[nodiscard]] constexpr std::int16_t barrett_reduce(std::int16_t value) noexcept {
  constexpr std::int32_t kMultiplier = ((1 << 26) + kModulus / 2) / kModulus;  // round(2^26 / q)
  const std::int32_t quotient = (kMultiplier * value + (1 << 25)) >> 26;
  return static_cast<std::int16_t>(value - quotient * kModulus);
}

// Maps a value in (-q, q) to [0, q): adds q exactly when the sign bit is set.
[[nodiscard]] constexpr std::int16_t to_canonical(std::int16_t value) noexcept {
  return static_cast<std::int16_t>(value + ((value >> 15) & kModulus));
}

}  // namespace tessal::pq::ml_kem
