// Byte-order helpers: every multi-byte integer in our formats is big-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tessal {

// The 128-bit type holds note amounts, which can exceed 2^64; `__extension__` keeps pedantic
// builds from rejecting the GCC/Clang-only `__int128`.
__extension__ typedef unsigned __int128 uint128;

using ByteView = std::span<const std::uint8_t>;

// The view borrows the text's storage, so the string must outlive it.
[[nodiscard]] inline ByteView as_bytes(std::string_view text) noexcept {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The high byte goes first, so version 3 is written as 00 03.
inline void store_be16(std::uint8_t* out, std::uint16_t value) noexcept {
  out[0] = static_cast<std::uint8_t>(value >> 8);
  out[1] = static_cast<std::uint8_t>(value);
}

inline void store_be32(std::uint8_t* out, std::uint32_t value) noexcept {
  // The shifts run 24, 16, 8, 0; `out` needs four writable bytes.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

inline void store_be64(std::uint8_t* out, std::uint64_t value) noexcept {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(value >> (56 - 8 * i));
}

// The high 64 bits go first, giving 16 big-endian bytes.
inline void store_be128(std::uint8_t* out, uint128 value) noexcept {
  store_be64(out, static_cast<std::uint64_t>(value >> 64));
  store_be64(out + 8, static_cast<std::uint64_t>(value));
}

[[nodiscard]] inline std::uint16_t load_be16(const std::uint8_t* in) noexcept {
  return static_cast<std::uint16_t>((in[0] << 8) | in[1]);
}

[[nodiscard]] inline std::uint32_t load_be32(const std::uint8_t* in) noexcept {
  std::uint32_t value = 0;
  // Each step moves earlier bytes up, so 00 00 00 52 reads as 82.
  for (int i = 0; i < 4; ++i) value = (value << 8) | in[i];
  return value;
}

[[nodiscard]] inline std::uint64_t load_be64(const std::uint8_t* in) noexcept {
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = (value << 8) | in[i];
  return value;
}

[[nodiscard]] inline uint128 load_be128(const std::uint8_t* in) noexcept {
  // The high half is widened before shifting so it is not lost.
  return (static_cast<uint128>(load_be64(in)) << 64) | load_be64(in + 8);
}

}  // namespace tessal
