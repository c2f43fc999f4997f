// ML-DSA-87 parameters, the polynomial types and the byte layout of keys and
// signatures.
//
// References:
//   FIPS 204, Section 4, Table 1 (parameter sets) and Table 2 (sizes)
//   FIPS 204, Section 2.3 (the ring R_q = Z_q[X]/(X^256 + 1))
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "tessal/core/secure_memory.hpp"

namespace tessal::pq::ml_dsa {

inline constexpr std::int32_t kModulus = 8380417;  // q = 2^23 - 2^13 + 1
inline constexpr std::size_t kDegree = 256;         // n
inline constexpr int kDroppedBits = 13;             // d
inline constexpr int kChallengeWeight = 60;         // tau
inline constexpr std::size_t kRows = 8;             // k
inline constexpr std::size_t kColumns = 7;          // l
inline constexpr std::int32_t kEta = 2;
inline constexpr std::int32_t kBeta = kChallengeWeight * kEta;   // 120
inline constexpr std::int32_t kGamma1 = 1 << 19;
inline constexpr std::int32_t kGamma2 = (kModulus - 1) / 32;     // 261888
inline constexpr std::size_t kMaxHints = 75;                     // omega
inline constexpr std::size_t kHighBitsRange = (kModulus - 1) / (2 * kGamma2);  // 16

inline constexpr std::size_t kSeedBytes = 32;             // xi, rho, K, rnd
inline constexpr std::size_t kPrivateSeedBytes = 64;      // rho'
inline constexpr std::size_t kTrBytes = 64;               // tr = H(pk)
inline constexpr std::size_t kMuBytes = 64;
inline constexpr std::size_t kChallengeSeedBytes = 64;    // c~, lambda / 4

// Bits per coefficient in each packing.
inline constexpr std::size_t kT1Bits = 10;     // bitlen(q - 1) - d
inline constexpr std::size_t kT0Bits = 13;     // d
inline constexpr std::size_t kEtaBits = 3;     // bitlen(2 eta)
inline constexpr std::size_t kZBits = 20;      // 1 + bitlen(gamma1 - 1)
inline constexpr std::size_t kW1Bits = 4;      // bitlen((q - 1) / (2 gamma2) - 1)

inline constexpr std::size_t packed_bytes(std::size_t bits) { return kDegree * bits / 8; }

inline constexpr std::size_t kPublicKeyBytes = kSeedBytes + kRows * packed_bytes(kT1Bits);
inline constexpr std::size_t kPrivateKeyBytes = 2 * kSeedBytes + kTrBytes +
                                                (kColumns + kRows) * packed_bytes(kEtaBits) +
                                                kRows * packed_bytes(kT0Bits);
inline constexpr std::size_t kHintBytes = kMaxHints + kRows;
inline constexpr std::size_t kSignatureBytes = kChallengeSeedBytes + kColumns * packed_bytes(kZBits) + kHintBytes;
inline constexpr std::size_t kW1Bytes = kRows * packed_bytes(kW1Bits);

static_assert(kPublicKeyBytes == 2592);
static_assert(kPrivateKeyBytes == 4896);
static_assert(kSignatureBytes == 4627);

// One element of R_q, coefficient i of X^i at index i. Coefficients are kept
// as signed 32-bit values; each operation states the range it returns.
using Polynomial = std::array<std::int32_t, kDegree>;
using VectorL = std::array<Polynomial, kColumns>;
using VectorK = std::array<Polynomial, kRows>;
using Matrix = std::array<VectorL, kRows>;  // A-hat, k rows of l entries, in the NTT domain

// Wipes a block of polynomials (or any plain object) that held secret values.
template <class Object>
void wipe_object(Object& object) noexcept {
  secure_wipe(&object, sizeof(Object));
}

}  // namespace tessal::pq::ml_dsa
