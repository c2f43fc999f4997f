// Keccak-f[1600] and the FIPS 202 functions the post-quantum schemes need:
// SHAKE128 and SHAKE256 with incremental absorb and squeeze, SHA3-256, SHA3-512.
// Internal to the post-quantum module.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "tessal/core/bytes.hpp"

namespace tessal::pq::keccak {

// A sponge with a fixed rate and domain byte. Absorb any number of times, then
// squeeze any number of times (the first squeeze pads); the state is wiped on destruction.
// Absorbing after the first squeeze is a programming error.
class Sponge {
 public:
  [[nodiscard]] static Sponge shake128() noexcept;
  [[nodiscard]] static Sponge shake256() noexcept;
  [[nodiscard]] static Sponge sha3_256() noexcept;
  [[nodiscard]] static Sponge sha3_512() noexcept;

  ~Sponge();
  Sponge(const Sponge&) = default;
  Sponge& operator=(const Sponge&) = default;

  void absorb(ByteView input) noexcept;
  void squeeze(std::span<std::uint8_t> output) noexcept;

 private:
  Sponge(std::size_t rate_bytes, std::uint8_t domain) noexcept;
  std::array<std::uint64_t, 25> state_{};
  std::size_t rate_bytes_;
  std::size_t position_ = 0;  // bytes absorbed into, or squeezed from, the current block
  std::uint8_t domain_;
  bool squeezing_ = false;
};

void keccak_f1600(std::array<std::uint64_t, 25>& state) noexcept;

void sha3_256(ByteView input, std::span<std::uint8_t, 32> output) noexcept;
void sha3_512(ByteView input, std::span<std::uint8_t, 64> output) noexcept;
void shake128(ByteView input, std::span<std::uint8_t> output) noexcept;
void shake256(ByteView input, std::span<std::uint8_t> output) noexcept;

}  // namespace tessal::pq::keccak
