// ML-DSA-87 (FIPS 204): the narrow interface the wallet uses. Keys from a
// 32-byte seed, pure signing with an empty context, verification, public-key
// encoding and parsing. Another implementation can stand behind this header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tessal/core/bytes.hpp"
#include "tessal/core/expected.hpp"
#include "tessal/core/secure_memory.hpp"

namespace tessal::pq {

inline constexpr std::size_t kMlDsa87SeedBytes = 32;
inline constexpr std::size_t kMlDsa87PublicKeyBytes = 2592;
inline constexpr std::size_t kMlDsa87PrivateKeyBytes = 4896;
inline constexpr std::size_t kMlDsa87SignatureBytes = 4627;

using MlDsa87Signature = std::array<std::uint8_t, kMlDsa87SignatureBytes>;

enum class MlDsaError : std::uint8_t {
  InvalidSeedLength,   // a key seed other than 32 bytes
  InvalidPublicKey,    // an encoded public key that does not parse
  RandomUnavailable,   // hedged signing could not draw its 32 random bytes
};

class MlDsa87PublicKey {
 public:
  // Accepts exactly the 2592-byte FIPS 204 encoding.
  [[nodiscard]] static Expected<MlDsa87PublicKey, MlDsaError> parse(ByteView encoded);

  [[nodiscard]] std::span<const std::uint8_t, kMlDsa87PublicKeyBytes> encoded() const noexcept;

  // Pure ML-DSA.Verify with an empty context. A signature of any other
  // length than 4627 bytes, or any malformed signature, is simply rejected.
  [[nodiscard]] bool verify(ByteView message, ByteView signature) const;

 private:
  MlDsa87PublicKey() = default;
  std::array<std::uint8_t, kMlDsa87PublicKeyBytes> encoded_{};
};

// A key pair; the expanded private key is wiped when released.
class MlDsa87PrivateKey {
 public:
  // FIPS 204 ML-DSA.KeyGen_internal from the seed xi.
  [[nodiscard]] static Expected<MlDsa87PrivateKey, MlDsaError> from_seed(ByteView seed);

  [[nodiscard]] const MlDsa87PublicKey& public_key() const noexcept { return public_; }

  // Pure ML-DSA.Sign with an empty context, hedged with 32 bytes from the
  // operating-system random source.
  [[nodiscard]] Expected<MlDsa87Signature, MlDsaError> sign(ByteView message) const;

  [[nodiscard]] std::span<const std::uint8_t> expanded() const noexcept { return expanded_; }

 private:
  MlDsa87PrivateKey(SecureBytes expanded, MlDsa87PublicKey public_key)
      : expanded_(std::move(expanded)), public_(std::move(public_key)) {}
  SecureBytes expanded_;  // 4896 bytes, FIPS 204 skEncode
  MlDsa87PublicKey public_;
};

}  // namespace tessal::pq
