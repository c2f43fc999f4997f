// The ML-DSA-87 algorithms on raw byte strings. The product interface
// (tessal/pq/ml_dsa.hpp) is built on these; tests reach them directly to run
// the internal and context-string forms that the product does not offer.
//
// References:
//   FIPS 204, Algorithm 2 (ML-DSA.Sign), Algorithm 3 (ML-DSA.Verify),
//   Algorithm 6 (ML-DSA.KeyGen_internal), Algorithm 7 (ML-DSA.Sign_internal),
//   Algorithm 8 (ML-DSA.Verify_internal)
#pragma once

#include <cstdint>
#include <span>

#include "pq/ml_dsa/params.hpp"
#include "tessal/core/bytes.hpp"
#include "tessal/core/expected.hpp"

namespace tessal::pq::ml_dsa {

inline constexpr std::size_t kMaxContextBytes = 255;

using SeedView = std::span<const std::uint8_t, kSeedBytes>;
using PublicKeyView = std::span<const std::uint8_t, kPublicKeyBytes>;
using PrivateKeyView = std::span<const std::uint8_t, kPrivateKeyBytes>;
using SignatureOut = std::span<std::uint8_t, kSignatureBytes>;

enum class ContextError : std::uint8_t {
  TooLong,  // a context string over 255 bytes
};

// KeyGen_internal(xi): the 2592-byte public key and the 4896-byte expanded private key.
void generate_key_pair(SeedView seed, std::span<std::uint8_t, kPublicKeyBytes> public_key,
                       std::span<std::uint8_t, kPrivateKeyBytes> private_key) noexcept;

// Sign_internal(sk, M', rnd) where M' = prefix || message, so callers can
// frame a message without copying it.
void sign_framed(PrivateKeyView private_key, ByteView prefix, ByteView message, SeedView randomness,
                 SignatureOut signature) noexcept;

// Verify_internal(pk, M', sigma) where M' = prefix || message. False for a
// signature of any length other than 4627 bytes or one that does not decode.
[[nodiscard]] bool verify_framed(PublicKeyView public_key, ByteView prefix, ByteView message,
                                 ByteView signature) noexcept;

// Sign_internal with the whole M' given.
inline void sign_internal(PrivateKeyView private_key, ByteView formatted_message, SeedView randomness,
                          SignatureOut signature) noexcept {
  sign_framed(private_key, {}, formatted_message, randomness, signature);
}

[[nodiscard]] inline bool verify_internal(PublicKeyView public_key, ByteView formatted_message,
                                          ByteView signature) noexcept {
  return verify_framed(public_key, {}, formatted_message, signature);
}

// Pure ML-DSA.Sign: M' = 0x00 || len(ctx) || ctx || M. The randomness is the
// caller's (32 zero bytes for the deterministic variant).
[[nodiscard]] Expected<void, ContextError> sign_with_context(PrivateKeyView private_key, ByteView message,
                                                             ByteView context, SeedView randomness,
                                                             SignatureOut signature) noexcept;

// Pure ML-DSA.Verify; false when the context is over 255 bytes.
[[nodiscard]] bool verify_with_context(PublicKeyView public_key, ByteView message, ByteView context,
                                       ByteView signature) noexcept;

}  // namespace tessal::pq::ml_dsa
