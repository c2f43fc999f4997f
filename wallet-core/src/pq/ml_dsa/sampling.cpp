// References:
//   FIPS 204, Algorithms 14-15 (CoeffFromThreeBytes, CoeffFromHalfByte),
//   Algorithms 29-34 (SampleInBall, RejNTTPoly, RejBoundedPoly, ExpandA,
//   ExpandS, ExpandMask)
#include "pq/ml_dsa/sampling.hpp"

#include <algorithm>
#include <array>

#include "pq/keccak.hpp"
#include "pq/ml_dsa/bit_packing.hpp"
#include "tessal/core/constant_time.hpp"

namespace tessal::pq::ml_dsa {
namespace {

constexpr std::size_t kShake128Rate = 168;
constexpr std::size_t kShake256Rate = 136;

// Algorithm 30 with the seed rho || column || row: 24-bit little-endian
// values with the top bit cleared, kept when below q.
void sample_ntt_polynomial(std::span<const std::uint8_t, kSeedBytes + 2> seed, Polynomial& polynomial) noexcept {
  keccak::Sponge sponge = keccak::Sponge::shake128();
  sponge.absorb(seed);
  // Five blocks nearly always suffice: 256 values need 768 bytes, and almost all are kept.
  std::array<std::uint8_t, 5 * kShake128Rate> stream{};
  sponge.squeeze(stream);
  std::size_t available = stream.size();
  std::size_t position = 0;
  std::size_t count = 0;
  while (count < kDegree) {
    if (position == available) {
      sponge.squeeze(std::span<std::uint8_t>(stream.data(), kShake128Rate));
      available = kShake128Rate;
      position = 0;
    }
    const std::int32_t value = static_cast<std::int32_t>(stream[position]) |
                               (static_cast<std::int32_t>(stream[position + 1]) << 8) |
                               (static_cast<std::int32_t>(stream[position + 2] & 0x7f) << 16);
    position += 3;
    if (value < kModulus) polynomial[count++] = value;
  }
}

// Algorithm 31 for eta = 2 on a secret seed. Each half-byte b below 15 gives
// 2 - (b mod 5). Every candidate is written and the count advanced by the
// acceptance bit, so nothing branches on a kept value: what timing can show is
// where the rejected half-bytes (15) fell, which says nothing about the kept ones.
void sample_bounded_polynomial(std::span<const std::uint8_t, kPrivateSeedBytes + 2> seed,
                               Polynomial& polynomial) noexcept {
  keccak::Sponge sponge = keccak::Sponge::shake256();
  sponge.absorb(seed);
  std::array<std::uint8_t, kShake256Rate> stream{};
  std::array<std::int32_t, kDegree + 1> candidates{};  // one spare slot for a write past the end
  std::size_t count = 0;
  while (count < kDegree) {
    sponge.squeeze(stream);
    for (std::size_t position = 0; position < stream.size() && count < kDegree; ++position) {
      for (const std::uint32_t half : {stream[position] & 0x0fu, static_cast<std::uint32_t>(stream[position] >> 4)}) {
        const std::uint32_t quotient = (half * 13u) >> 6;  // floor(half / 5) for half < 15
        candidates[count] = kEta - static_cast<std::int32_t>(half - 5u * quotient);
        count += (half - 15u) >> 31;  // 1 when half < 15
      }
    }
  }
  std::copy_n(candidates.begin(), kDegree, polynomial.begin());
  secure_wipe(stream.data(), stream.size());
  secure_wipe(candidates.data(), sizeof(candidates));
}

}  // namespace

void expand_matrix(std::span<const std::uint8_t, kSeedBytes> rho, Matrix& matrix) noexcept {
  std::array<std::uint8_t, kSeedBytes + 2> seed{};
  std::copy(rho.begin(), rho.end(), seed.begin());
  for (std::size_t row = 0; row < kRows; ++row) {
    for (std::size_t column = 0; column < kColumns; ++column) {
      seed[kSeedBytes] = static_cast<std::uint8_t>(column);
      seed[kSeedBytes + 1] = static_cast<std::uint8_t>(row);
      sample_ntt_polynomial(seed, matrix[row][column]);
    }
  }
}

void expand_secrets(std::span<const std::uint8_t, kPrivateSeedBytes> rho_prime, VectorL& s1, VectorK& s2) noexcept {
  std::array<std::uint8_t, kPrivateSeedBytes + 2> seed{};
  std::copy(rho_prime.begin(), rho_prime.end(), seed.begin());
  for (std::size_t index = 0; index < kColumns + kRows; ++index) {
    seed[kPrivateSeedBytes] = static_cast<std::uint8_t>(index);  // little-endian 16-bit index; high byte 0
    sample_bounded_polynomial(seed, index < kColumns ? s1[index] : s2[index - kColumns]);
  }
  secure_wipe(seed.data(), seed.size());
}

void expand_mask(std::span<const std::uint8_t, kPrivateSeedBytes> rho_double_prime, std::uint16_t kappa,
                 VectorL& y) noexcept {
  std::array<std::uint8_t, kPrivateSeedBytes + 2> seed{};
  std::copy(rho_double_prime.begin(), rho_double_prime.end(), seed.begin());
  std::array<std::uint8_t, packed_bytes(kZBits)> stream{};
  for (std::size_t index = 0; index < kColumns; ++index) {
    const auto counter = static_cast<std::uint16_t>(kappa + index);
    seed[kPrivateSeedBytes] = static_cast<std::uint8_t>(counter);
    seed[kPrivateSeedBytes + 1] = static_cast<std::uint8_t>(counter >> 8);
    keccak::shake256(seed, stream);
    bit_unpack<kZBits>(stream, kGamma1, y[index]);
  }
  secure_wipe(seed.data(), seed.size());
  secure_wipe(stream.data(), stream.size());
}

void sample_in_ball(std::span<const std::uint8_t, kChallengeSeedBytes> challenge_seed, Polynomial& challenge) noexcept {
  keccak::Sponge sponge = keccak::Sponge::shake256();
  sponge.absorb(challenge_seed);
  std::array<std::uint8_t, kShake256Rate> stream{};
  sponge.squeeze(stream);
  std::uint64_t signs = 0;
  for (std::size_t i = 0; i < 8; ++i) signs |= static_cast<std::uint64_t>(stream[i]) << (8 * i);
  std::size_t position = 8;

  challenge.fill(0);
  for (std::size_t i = kDegree - kChallengeWeight; i < kDegree; ++i) {
    std::size_t j = 0;
    do {
      if (position == stream.size()) {
        sponge.squeeze(stream);
        position = 0;
      }
      j = stream[position++];
    } while (j > i);
    const std::int32_t sign = 1 - 2 * static_cast<std::int32_t>(signs & 1);
    signs >>= 1;
    // c_i <- c_j; c_j <- sign, touching every position up to i. The masks are
    // arithmetic on a copy of j the compiler cannot see through.
    const std::uint64_t hidden_j = ct::value_barrier<std::uint64_t>(j);
    std::int32_t moved = 0;
    for (std::size_t p = 0; p < i; ++p) {
      const auto mask = static_cast<std::int32_t>(0 - (((p ^ hidden_j) - 1) >> 63));  // all ones when p == j
      moved |= challenge[p] & mask;
      challenge[p] = (sign & mask) | (challenge[p] & ~mask);
    }
    const auto i_is_j = static_cast<std::int32_t>(0 - (((i ^ hidden_j) - 1) >> 63));
    challenge[i] = (sign & i_is_j) | (moved & ~i_is_j);
  }
  secure_wipe(stream.data(), stream.size());
}

}  // namespace tessal::pq::ml_dsa
