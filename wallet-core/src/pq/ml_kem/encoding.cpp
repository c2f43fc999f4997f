// References:
//   FIPS 203, Algorithm 5 (ByteEncode_d), Section 4.2.1
#include "pq/ml_kem/encoding.hpp"

#include "pq/ml_kem/field.hpp"

namespace tessal::pq::ml_kem {

void byte_encode_12(const Polynomial& polynomial, std::span<std::uint8_t, kEncodedPolynomialBytes> output) noexcept {
  // Packs each pair of coefficients into three bytes. For first = 0xABC and second = 0x123, the
  // output bytes are 0xBC, 0x3A and 0x12: the middle byte carries the top nibble of first and the
  // low nibble of second.
  for (std::size_t i = 0; i < kDegree / 2; ++i) {
    const auto first = static_cast<std::uint16_t>(to_canonical(polynomial[2 * i]));
    const auto second = static_cast<std::uint16_t>(to_canonical(polynomial[2 * i + 1]));
    output[3 * i] = static_cast<std::uint8_t>(first);
    output[3 * i + 1] = static_cast<std::uint8_t>((first >> 8) | (second << 4));
    output[3 * i + 2] = static_cast<std::uint8_t>(second >> 4);
  }
}

void byte_encode_12(const PolynomialVector& vector, std::span<std::uint8_t, kEncodedVectorBytes> output) noexcept {
  for (std::size_t i = 0; i < kRank; ++i) {
    // Polynomial i fills bytes [384 i, 384 i + 384) of the output.
    byte_encode_12(vector[i], output.subspan(i * kEncodedPolynomialBytes).first<kEncodedPolynomialBytes>());
  }
}

}  // namespace tessal::pq::ml_kem
