// Packing polynomial coefficients into bytes, Bits bits each, least
// significant bit first.
//
// References:
//   FIPS 204, Algorithm 16 (SimpleBitPack), Algorithm 17 (BitPack),
//   Algorithm 18 (SimpleBitUnpack), Algorithm 19 (BitUnpack)
#pragma once

#include <cstdint>
#include <span>

#include "pq/ml_dsa/params.hpp"

namespace tessal::pq::ml_dsa {

template <std::size_t Bits>
using PackedPolynomial = std::span<std::uint8_t, packed_bytes(Bits)>;
template <std::size_t Bits>
using PackedPolynomialView = std::span<const std::uint8_t, packed_bytes(Bits)>;

// Writes offset - w_i (Subtract) or w_i for every coefficient; each written
// value must lie in [0, 2^Bits).
template <std::size_t Bits, bool Subtract>
void pack_coefficients(const Polynomial& polynomial, std::int32_t offset, PackedPolynomial<Bits> out) noexcept {
  static_assert(Bits <= 24);
  std::uint64_t buffer = 0;
  std::size_t buffered_bits = 0;
  std::size_t position = 0;
  for (const std::int32_t coefficient : polynomial) {
    const std::int32_t value = Subtract ? offset - coefficient : coefficient;
    buffer |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(value)) << buffered_bits;
    buffered_bits += Bits;
    while (buffered_bits >= 8) {
      out[position++] = static_cast<std::uint8_t>(buffer);
      buffer >>= 8;
      buffered_bits -= 8;
    }
  }
}

// Reads Bits-bit fields v_i and stores offset - v_i (Subtract) or v_i.
template <std::size_t Bits, bool Subtract>
void unpack_coefficients(PackedPolynomialView<Bits> in, std::int32_t offset, Polynomial& polynomial) noexcept {
  static_assert(Bits <= 24);
  constexpr std::uint64_t kMask = (std::uint64_t{1} << Bits) - 1;
  std::uint64_t buffer = 0;
  std::size_t buffered_bits = 0;
  std::size_t position = 0;
  for (std::int32_t& coefficient : polynomial) {
    while (buffered_bits < Bits) {
      buffer |= static_cast<std::uint64_t>(in[position++]) << buffered_bits;
      buffered_bits += 8;
    }
    const auto value = static_cast<std::int32_t>(buffer & kMask);
    buffer >>= Bits;
    buffered_bits -= Bits;
    coefficient = Subtract ? offset - value : value;
  }
}

// SimpleBitPack: coefficients in [0, 2^Bits).
template <std::size_t Bits>
void simple_bit_pack(const Polynomial& polynomial, PackedPolynomial<Bits> out) noexcept {
  pack_coefficients<Bits, false>(polynomial, 0, out);
}

template <std::size_t Bits>
void simple_bit_unpack(PackedPolynomialView<Bits> in, Polynomial& polynomial) noexcept {
  unpack_coefficients<Bits, false>(in, 0, polynomial);
}

// BitPack(w, a, b): coefficients in [-a, b], stored as b - w_i.
template <std::size_t Bits>
void bit_pack(const Polynomial& polynomial, std::int32_t upper, PackedPolynomial<Bits> out) noexcept {
  pack_coefficients<Bits, true>(polynomial, upper, out);
}

template <std::size_t Bits>
void bit_unpack(PackedPolynomialView<Bits> in, std::int32_t upper, Polynomial& polynomial) noexcept {
  unpack_coefficients<Bits, true>(in, upper, polynomial);
}

}  // namespace tessal::pq::ml_dsa
