// Byte encodings of ML-DSA-87 public keys, private keys, signatures and the
// commitment w1.
//
// References:
//   FIPS 204, Algorithms 22-27 (pkEncode, pkDecode, skEncode, skDecode,
//   sigEncode, sigDecode), Algorithm 28 (w1Encode), Algorithms 20-21
//   (HintBitPack, HintBitUnpack)
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "pq/ml_dsa/params.hpp"

namespace tessal::pq::ml_dsa {

using Seed = std::array<std::uint8_t, kSeedBytes>;

// The decoded private key; wipes itself when it goes out of scope.
struct PrivateKeyParts {
  Seed rho{};
  Seed key{};  // K
  std::array<std::uint8_t, kTrBytes> tr{};
  VectorL s1{};
  VectorK s2{};
  VectorK t0{};

  PrivateKeyParts() = default;
  PrivateKeyParts(const PrivateKeyParts&) = delete;
  PrivateKeyParts& operator=(const PrivateKeyParts&) = delete;
  ~PrivateKeyParts() { wipe_object(*this); }
};

void encode_public_key(std::span<const std::uint8_t, kSeedBytes> rho, const VectorK& t1,
                       std::span<std::uint8_t, kPublicKeyBytes> out) noexcept;
// Every 2592-byte string decodes: t1 coefficients come out in [0, 2^10).
void decode_public_key(std::span<const std::uint8_t, kPublicKeyBytes> in, Seed& rho, VectorK& t1) noexcept;

void encode_private_key(const PrivateKeyParts& parts, std::span<std::uint8_t, kPrivateKeyBytes> out) noexcept;
// Like skDecode, accepts any 4896 bytes: s1 and s2 come out in [-5, 2], t0 in [-4095, 4096].
void decode_private_key(std::span<const std::uint8_t, kPrivateKeyBytes> in, PrivateKeyParts& parts) noexcept;

// z holds centred coefficients in (-gamma1, gamma1]; hint coefficients are 0 or 1
// with at most omega ones in all.
void encode_signature(std::span<const std::uint8_t, kChallengeSeedBytes> challenge_seed, const VectorL& z,
                      const VectorK& hint, std::span<std::uint8_t, kSignatureBytes> out) noexcept;

struct DecodedSignature {
  std::array<std::uint8_t, kChallengeSeedBytes> challenge_seed{};
  VectorL z{};
  VectorK hint{};
};

// False when the hint section breaks the encoding rules of HintBitUnpack.
[[nodiscard]] bool decode_signature(std::span<const std::uint8_t, kSignatureBytes> in,
                                    DecodedSignature& signature) noexcept;

void encode_w1(const VectorK& w1, std::span<std::uint8_t, kW1Bytes> out) noexcept;

}  // namespace tessal::pq::ml_dsa
