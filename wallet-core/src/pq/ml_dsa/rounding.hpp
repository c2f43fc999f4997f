// Splitting coefficients into high and low parts, and the hints that let a
// verifier recover high bits. Every function is branch-free, since signing
// applies them to secret values. Inputs r are representatives in [0, q).
//
// References:
//   FIPS 204, Algorithm 35 (Power2Round), Algorithm 36 (Decompose),
//   Algorithms 37-38 (HighBits, LowBits), Algorithm 39 (MakeHint),
//   Algorithm 40 (UseHint)
#pragma once

#include <cstdint>

#include "pq/ml_dsa/params.hpp"

namespace tessal::pq::ml_dsa {

struct SplitCoefficient {
  std::int32_t high;
  std::int32_t low;
};

// r = high * 2^13 + low with low in (-2^12, 2^12].
[[nodiscard]] constexpr SplitCoefficient power2round(std::int32_t r) noexcept {
  const std::int32_t high = (r + (1 << (kDroppedBits - 1)) - 1) >> kDroppedBits;
  return {high, r - (high << kDroppedBits)};
}

// floor(x / (2 gamma2)) for 0 <= x < 2^24 without a division instruction:
// x * ceil(2^43 / 523776) / 2^43, exact while x * 515584 < 2^43.
[[nodiscard]] constexpr std::int32_t divide_by_twice_gamma2(std::int32_t x) noexcept {
  constexpr int kShift = 43;
  constexpr std::uint64_t kDivisor = 2 * kGamma2;
  constexpr std::uint64_t kMultiplier = ((std::uint64_t{1} << kShift) + kDivisor - 1) / kDivisor;
  return static_cast<std::int32_t>((static_cast<std::uint64_t>(x) * kMultiplier) >> kShift);
}

// r = high * 2 gamma2 + low with low in (-gamma2, gamma2], except at the top
// of the range where high wraps from 16 to 0 and low becomes r - q.
[[nodiscard]] constexpr SplitCoefficient decompose(std::int32_t r) noexcept {
  std::int32_t high = divide_by_twice_gamma2(r + kGamma2 - 1);  // 0..16
  std::int32_t low = r - high * 2 * kGamma2;
  const std::int32_t wraps = high >> 4;  // 1 only when high is 16, i.e. r - low = q - 1
  low -= wraps;
  high &= 15;
  return {high, low};
}

[[nodiscard]] constexpr std::int32_t high_bits(std::int32_t r) noexcept { return decompose(r).high; }
[[nodiscard]] constexpr std::int32_t low_bits(std::int32_t r) noexcept { return decompose(r).low; }

// MakeHint(z, r) with the two sums it compares already formed: 1 when
// HighBits(r) differs from HighBits(r + z), given r and r + z in [0, q).
[[nodiscard]] constexpr std::int32_t make_hint(std::int32_t r, std::int32_t r_plus_z) noexcept {
  const auto difference = static_cast<std::uint32_t>(high_bits(r) ^ high_bits(r_plus_z));
  return static_cast<std::int32_t>((difference | (0u - difference)) >> 31);
}

// The high bits of r, moved one step (mod 16) towards r's low part when the hint is set.
[[nodiscard]] constexpr std::int32_t use_hint(std::int32_t hint, std::int32_t r) noexcept {
  const SplitCoefficient parts = decompose(r);
  const std::int32_t direction = ((parts.low - 1) >> 31) | 1;  // +1 when low > 0, -1 otherwise
  return (parts.high + hint * direction) & static_cast<std::int32_t>(kHighBitsRange - 1);
}

}  // namespace tessal::pq::ml_dsa
