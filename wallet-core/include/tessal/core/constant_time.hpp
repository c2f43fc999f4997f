// Constant-time helpers: comparisons of tags, checksums and commitments, and
// value barriers for arithmetic on secret data. Nothing here branches on its inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tessal::ct {

// Hides a value from the optimiser so it cannot turn masked arithmetic back into a branch.
template <class T>
[[nodiscard]] inline T value_barrier(T value) noexcept {
  __asm__("" : "+r"(value) : :);
  return value;
}

// True when both spans have the same length and content. Reads every byte
// whatever the first difference; the length itself is public.
[[nodiscard]] inline bool equal(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) noexcept {
  if (a.size() != b.size()) return false;
  std::uint8_t difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference = static_cast<std::uint8_t>(difference | (a[i] ^ b[i]));
  return value_barrier(difference) == 0;
}

// All-ones when `condition` is 1, zero when it is 0.
[[nodiscard]] inline std::uint32_t mask_from_bit(std::uint32_t condition) noexcept {
  return static_cast<std::uint32_t>(0) - value_barrier(condition & 1u);
}

// `a` when `condition` is 1, `b` when it is 0.
[[nodiscard]] inline std::uint32_t select(std::uint32_t condition, std::uint32_t a, std::uint32_t b) noexcept {
  const std::uint32_t mask = mask_from_bit(condition);
  return (a & mask) | (b & ~mask);
}

}  // namespace tessal::ct
