// References:
//   FIPS 203, Algorithm 7 (SampleNTT), Algorithm 8 (SamplePolyCBD_eta), Section 4.1 (PRF, XOF)
#include "pq/ml_kem/sampling.hpp"

#include <algorithm>
#include <array>

#include "pq/keccak.hpp"
#include "pq/ml_kem/field.hpp"

namespace tessal::pq::ml_kem {

void sample_ntt(std::span<const std::uint8_t, kSeedBytes> rho, std::uint8_t column, std::uint8_t row,
                Polynomial& output) noexcept {
  std::array<std::uint8_t, kSeedBytes + 2> seed{};
  for (std::size_t i = 0; i < kSeedBytes; ++i) seed[i] = rho[i];
  seed[kSeedBytes] = column;
  seed[kSeedBytes + 1] = row;
  keccak::Sponge xof = keccak::Sponge::shake128();
  xof.absorb(seed);

  // One SHAKE128 block (168 bytes) holds 56 three-byte groups; squeezing a block at a
  // time reads the same stream as the standard's three bytes at a time. Each candidate
  // is written at `count` and kept by advancing `count`, which avoids a hard-to-predict
  // branch per candidate; the two spare slots take the writes past the last coefficient.
  std::array<std::uint8_t, 168> block{};
  std::array<std::int16_t, kDegree + 2> candidates{};
  std::size_t count = 0;
  while (count < kDegree) {
    xof.squeeze(block);
    for (std::size_t offset = 0; offset < block.size() && count < kDegree; offset += 3) {
      const auto first = static_cast<std::int16_t>(block[offset] | ((block[offset + 1] & 0x0F) << 8));
      const auto second = static_cast<std::int16_t>((block[offset + 1] >> 4) | (block[offset + 2] << 4));
      candidates[count] = first;
      count += static_cast<std::size_t>(first < kModulus);
      candidates[count] = second;
      count += static_cast<std::size_t>(second < kModulus);
    }
  }
  std::copy_n(candidates.begin(), kDegree, output.coefficients.begin());
}

void sample_poly_cbd_eta2(std::span<const std::uint8_t, kCbdEta2Bytes> bytes, Polynomial& output) noexcept {
  for (std::size_t i = 0; i < kCbdEta2Bytes; ++i) {
    const unsigned byte = bytes[i];
    // Adds neighbouring bits: each two-bit field of `pairs` is b0 + b1 of its pair.
    const unsigned pairs = (byte & 0x55u) + ((byte >> 1) & 0x55u);
    output[2 * i] = static_cast<std::int16_t>(static_cast<int>(pairs & 0x3u) - static_cast<int>((pairs >> 2) & 0x3u));
    output[2 * i + 1] =
        static_cast<std::int16_t>(static_cast<int>((pairs >> 4) & 0x3u) - static_cast<int>((pairs >> 6) & 0x3u));
  }
}

void prf_eta2(std::span<const std::uint8_t, kSeedBytes> sigma, std::uint8_t counter,
              std::span<std::uint8_t, kCbdEta2Bytes> output) noexcept {
  std::array<std::uint8_t, kSeedBytes + 1> input{};
  for (std::size_t i = 0; i < kSeedBytes; ++i) input[i] = sigma[i];
  input[kSeedBytes] = counter;
  keccak::Sponge prf = keccak::Sponge::shake256();
  prf.absorb(input);
  prf.squeeze(output);
  secure_wipe(input.data(), input.size());
}

}  // namespace tessal::pq::ml_kem
