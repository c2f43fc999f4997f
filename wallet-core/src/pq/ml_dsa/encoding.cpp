// References:
//   FIPS 204, Algorithms 20-28 (HintBitPack, HintBitUnpack, pkEncode, pkDecode,
//   skEncode, skDecode, sigEncode, sigDecode, w1Encode)
#include "pq/ml_dsa/encoding.hpp"

#include <algorithm>

#include "pq/ml_dsa/bit_packing.hpp"

namespace tessal::pq::ml_dsa {
namespace {

// The upper end passed to bit_pack for t0. Each stored field is kT0Upper - t0, so for t0 in the
// stated range the field is never negative.
constexpr std::int32_t kT0Upper = 1 << (kDroppedBits - 1);  // t0 in [-(2^12 - 1), 2^12]

// A fixed-size window of a larger buffer, starting at `offset`.
template <std::size_t Size, class Byte, std::size_t Extent>
std::span<Byte, Size> window(std::span<Byte, Extent> buffer, std::size_t offset) noexcept {
  // There is no bounds check: offset + Size must lie within the buffer. Every caller derives its
  // offsets from the size constants.
  return std::span<Byte, Size>(buffer.data() + offset, Size);
}

template <class Byte, std::size_t Extent, std::size_t Size>
void copy_in(std::span<Byte, Extent> buffer, std::size_t offset, const std::array<std::uint8_t, Size>& bytes) noexcept {
  std::copy(bytes.begin(), bytes.end(), buffer.begin() + static_cast<std::ptrdiff_t>(offset));
}

template <std::size_t Extent, std::size_t Size>
void copy_out(std::span<const std::uint8_t, Extent> buffer, std::size_t offset, std::array<std::uint8_t, Size>& bytes) noexcept {
  std::copy_n(buffer.begin() + static_cast<std::ptrdiff_t>(offset), Size, bytes.begin());
}

// Algorithm 20: the positions of the ones, row after row, then the running count per row.
void pack_hints(const VectorK& hint, std::span<std::uint8_t, kHintBytes> out) noexcept {
  // Zeroing first leaves every unused position slot at zero, and unpack_hints rejects any other
  // value there.
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  std::size_t index = 0;
  for (std::size_t row = 0; row < kRows; ++row) {
    for (std::size_t position = 0; position < kDegree; ++position) {
      // This relies on at most kMaxHints ones in all, as the header requires; then index stays
      // below kMaxHints and never reaches the count bytes.
      if (hint[row][position] != 0) out[index++] = static_cast<std::uint8_t>(position);
    }
    // The counts are cumulative. For example, rows holding 2, 0 and 3 ones store 2, 2 and 5.
    out[kMaxHints + row] = static_cast<std::uint8_t>(index);
  }
}

// Algorithm 21. Rejects counts that decrease or pass omega, positions that do
// not strictly increase within a row, and non-zero bytes after the last position.
[[nodiscard]] bool unpack_hints(std::span<const std::uint8_t, kHintBytes> in, VectorK& hint) noexcept {
  // Cleared first, so only listed positions end up as 1.
  for (Polynomial& row : hint) row.fill(0);
  std::size_t index = 0;
  for (std::size_t row = 0; row < kRows; ++row) {
    const std::size_t end = in[kMaxHints + row];
    // Rejects a count that is below the previous one, which would mean a negative row length, and
    // a count past omega.
    if (end < index || end > kMaxHints) return false;
    const std::size_t first = index;
    for (; index < end; ++index) {
      // Each position is compared only with the one before it in the same row. A new row may
      // restart low, so row 0 holding 3, 7 followed by row 1 holding 1 is accepted.
      if (index > first && in[index - 1] >= in[index]) return false;
      hint[row][in[index]] = 1;
    }
  }
  // The unused slots after the last count must all be zero, so each hint vector has exactly one
  // accepted encoding.
  for (; index < kMaxHints; ++index) {
    if (in[index] != 0) return false;
  }
  return true;
}

}  // namespace

void encode_public_key(std::span<const std::uint8_t, kSeedBytes> rho, const VectorK& t1,
                       std::span<std::uint8_t, kPublicKeyBytes> out) noexcept {
  std::copy(rho.begin(), rho.end(), out.begin());
  for (std::size_t row = 0; row < kRows; ++row) {
    simple_bit_pack<kT1Bits>(t1[row], window<packed_bytes(kT1Bits)>(out, kSeedBytes + row * packed_bytes(kT1Bits)));
  }
}

// Performs no check: every input decodes.
void decode_public_key(std::span<const std::uint8_t, kPublicKeyBytes> in, Seed& rho, VectorK& t1) noexcept {
  copy_out(in, 0, rho);
  for (std::size_t row = 0; row < kRows; ++row) {
    simple_bit_unpack<kT1Bits>(window<packed_bytes(kT1Bits)>(in, kSeedBytes + row * packed_bytes(kT1Bits)), t1[row]);
  }
}

// The layout is rho, K, tr, then s1, s2 and t0 packed back to back. The running offset must end
// exactly at kPrivateKeyBytes.
void encode_private_key(const PrivateKeyParts& parts, std::span<std::uint8_t, kPrivateKeyBytes> out) noexcept {
  copy_in(out, 0, parts.rho);
  copy_in(out, kSeedBytes, parts.key);
  copy_in(out, 2 * kSeedBytes, parts.tr);
  std::size_t offset = 2 * kSeedBytes + kTrBytes;
  for (const Polynomial& polynomial : parts.s1) {
    bit_pack<kEtaBits>(polynomial, kEta, window<packed_bytes(kEtaBits)>(out, offset));
    offset += packed_bytes(kEtaBits);
  }
  for (const Polynomial& polynomial : parts.s2) {
    bit_pack<kEtaBits>(polynomial, kEta, window<packed_bytes(kEtaBits)>(out, offset));
    offset += packed_bytes(kEtaBits);
  }
  for (const Polynomial& polynomial : parts.t0) {
    bit_pack<kT0Bits>(polynomial, kT0Upper, window<packed_bytes(kT0Bits)>(out, offset));
    offset += packed_bytes(kT0Bits);
  }
}

// Mirrors encode_private_key field by field. Each coefficient is upper - v for whatever the field
// holds, so fields outside the encoded range come out below -kEta (or -kT0Upper) and are not
// rejected.
void decode_private_key(std::span<const std::uint8_t, kPrivateKeyBytes> in, PrivateKeyParts& parts) noexcept {
  copy_out(in, 0, parts.rho);
  copy_out(in, kSeedBytes, parts.key);
  copy_out(in, 2 * kSeedBytes, parts.tr);
  std::size_t offset = 2 * kSeedBytes + kTrBytes;
  for (Polynomial& polynomial : parts.s1) {
    bit_unpack<kEtaBits>(window<packed_bytes(kEtaBits)>(in, offset), kEta, polynomial);
    offset += packed_bytes(kEtaBits);
  }
  for (Polynomial& polynomial : parts.s2) {
    bit_unpack<kEtaBits>(window<packed_bytes(kEtaBits)>(in, offset), kEta, polynomial);
    offset += packed_bytes(kEtaBits);
  }
  for (Polynomial& polynomial : parts.t0) {
    bit_unpack<kT0Bits>(window<packed_bytes(kT0Bits)>(in, offset), kT0Upper, polynomial);
    offset += packed_bytes(kT0Bits);
  }
}

// The layout is the challenge seed, then each z polynomial stored as kGamma1 - z, then the hint
// section.
void encode_signature(std::span<const std::uint8_t, kChallengeSeedBytes> challenge_seed, const VectorL& z,
                      const VectorK& hint, std::span<std::uint8_t, kSignatureBytes> out) noexcept {
  std::copy(challenge_seed.begin(), challenge_seed.end(), out.begin());
  std::size_t offset = kChallengeSeedBytes;
  for (const Polynomial& polynomial : z) {
    bit_pack<kZBits>(polynomial, kGamma1, window<packed_bytes(kZBits)>(out, offset));
    offset += packed_bytes(kZBits);
  }
  pack_hints(hint, window<kHintBytes>(out, offset));
}

// z is never rejected; only the hint section can make this return false. In that case `signature`
// is left partly filled.
bool decode_signature(std::span<const std::uint8_t, kSignatureBytes> in, DecodedSignature& signature) noexcept {
  copy_out(in, 0, signature.challenge_seed);
  std::size_t offset = kChallengeSeedBytes;
  for (Polynomial& polynomial : signature.z) {
    bit_unpack<kZBits>(window<packed_bytes(kZBits)>(in, offset), kGamma1, polynomial);
    offset += packed_bytes(kZBits);
  }
  return unpack_hints(window<kHintBytes>(in, offset), signature.hint);
}

// The rows are written back to back, with no seed or prefix in front.
void encode_w1(const VectorK& w1, std::span<std::uint8_t, kW1Bytes> out) noexcept {
  for (std::size_t row = 0; row < kRows; ++row) {
    simple_bit_pack<kW1Bits>(w1[row], window<packed_bytes(kW1Bits)>(out, row * packed_bytes(kW1Bits)));
  }
}

}  // namespace tessal::pq::ml_dsa
