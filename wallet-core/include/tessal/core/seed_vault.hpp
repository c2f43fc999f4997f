// The wallet seed and its password-sealed form, the 82-byte wallet file.
//
// Layout (version 2), all integers big-endian:
//   0  magic "TSLW" | 4 version (2) | 6 Argon2id salt (16) | 22 AES-GCM nonce (12)
//   34 encrypted seed (32) | 66 GCM tag (16)
// Bytes 0..22 are the additional authenticated data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tessal/core/bytes.hpp"
#include "tessal/core/expected.hpp"
#include "tessal/core/secure_memory.hpp"

namespace tessal {

inline constexpr std::size_t kSealedSeedBytes = 82;
inline constexpr std::size_t kMinSealPasswordBytes = 12;
inline constexpr std::size_t kMaxPasswordBytes = 1024;

// The wallet's 32-byte root secret; wiped when released.
class WalletSeed : public SecretArray<32> {
 public:
  using SecretArray<32>::SecretArray;
  WalletSeed(SecretArray<32>&& other) noexcept : SecretArray<32>(std::move(other)) {}
  [[nodiscard]] WalletSeed clone() const noexcept { return WalletSeed(SecretArray<32>::clone()); }
};

using EncryptedWalletSeed = std::array<std::uint8_t, kSealedSeedBytes>;

struct SeedVaultError {
  // Declaration order is part of the contract.
  enum class Kind : std::uint8_t {
    EmptyPassword,
    PasswordTooShort,         // value = length, limit = 12
    PasswordTooLong,          // value = length, limit = 1024
    RandomUnavailable,
    AllocationFailed,
    InvalidLength,            // value = actual length, limit = 82 (expected)
    InvalidMagic,
    UnsupportedVersion,       // value = the version read
    InvalidNonce,
    InvalidKdfParams,
    KdfFailed,
    AeadUnavailable,
    EncryptionFailed,
    WrongPasswordOrCorrupt,
    InvalidPlaintextLength,
    InvalidCiphertextLength,
  };

  Kind kind{};
  std::size_t value = 0;
  std::size_t limit = 0;

  friend bool operator==(const SeedVaultError&, const SeedVaultError&) = default;
};

// Text used inside WalletCoreError::PortableVault and BackupError::Seed.
[[nodiscard]] std::string render_portable(const SeedVaultError& error);
// Text used inside WalletCoreError::Vault; differs only for AllocationFailed.
[[nodiscard]] std::string render_vault(const SeedVaultError& error);

enum class SeedGenerationError { RandomUnavailable };

// 32 fresh bytes from the operating-system random source, in one request.
[[nodiscard]] Expected<WalletSeed, SeedGenerationError> generate_wallet_seed();

// Seals `seed` under `password` (12..1024 bytes) with fresh salt and nonce.
[[nodiscard]] Expected<EncryptedWalletSeed, SeedVaultError> seal_wallet_seed(const WalletSeed& seed,
                                                                              ByteView password);

// Opens a sealed seed; `password` may be 1..1024 bytes.
[[nodiscard]] Expected<WalletSeed, SeedVaultError> unseal_wallet_seed(ByteView sealed, ByteView password);

}  // namespace tessal
