// Receive keys: every address's ML-KEM-1024 note-receive key and ML-DSA-87
// identity-signing key, derived from the wallet seed and the network id with
// HKDF-SHA-512. Nothing is stored: the same seed and network always give the
// same keys.
//
//   note key:     PRK = Extract(wallet key-derivation salt, seed)
//                 d | z = Expand(PRK, note-key label | network id [| account | index], 64)
//   identity key: PRK = Extract(identity-derivation salt, seed)
//                 xi = Expand(PRK, identity label | network id | extra, 32)
//
// References: RFC 5869; FIPS 203, Algorithm 16 (ML-KEM.KeyGen_internal);
// FIPS 204, Algorithm 6 (ML-DSA.KeyGen_internal).
#pragma once

#include <cstdint>
#include <span>

#include "tessal/core/bytes.hpp"
#include "tessal/core/expected.hpp"
#include "tessal/core/network_profile.hpp"
#include "tessal/core/seed_vault.hpp"
#include "tessal/pq/ml_dsa.hpp"
#include "tessal/pq/ml_kem.hpp"

namespace tessal {

// Told apart by kind only; it carries no text of its own.
struct ReceiveIdentityError {
  // Declaration order is part of the contract.
  enum class Kind : std::uint8_t {
    AllocationFailed,         // the identity key's info buffer could not be allocated
    KeyDerivationFailed,      // HKDF of an identity key, or its ML-DSA-87 key generation, failed
    InvalidIdentityKey,       // not a usable ML-DSA-87 key, or a signature of the wrong size
    SigningFailed,
    NoteKeyDerivationFailed,  // HKDF of a note-receive key failed
    HashUnavailable,          // the record's identity address or network tag could not be hashed
  };

  Kind kind{};

  friend bool operator==(const ReceiveIdentityError&, const ReceiveIdentityError&) = default;
};

// One address's ML-KEM-1024 key pair and the network it was derived for. The
// decapsulation key is wiped when released. Moving is allowed, copying is not.
class NoteReceiveKey {
 public:
  NoteReceiveKey(pq::MlKem1024KeyPair key_pair, const NetworkProfileId& network) noexcept
      : key_pair_(std::move(key_pair)), network_(network) {}

  // The FIPS 203 encoding: ByteEncode12 of t-hat (1536 bytes) followed by rho (32).
  [[nodiscard]] std::span<const std::uint8_t, pq::kMlKem1024EncapsulationKeyBytes> encapsulation_key() const noexcept {
    return key_pair_.encapsulation_key();
  }
  [[nodiscard]] std::span<const std::uint8_t, pq::kMlKem1024DecapsulationKeyBytes> decapsulation_key() const noexcept {
    return key_pair_.decapsulation_key();
  }
  [[nodiscard]] const NetworkProfileId& network() const noexcept { return network_; }

 private:
  pq::MlKem1024KeyPair key_pair_;
  NetworkProfileId network_;
};

// One address's ML-DSA-87 key pair; the private key is wiped when released.
// Moving is allowed, copying is not.
class IdentitySigningKey {
 public:
  explicit IdentitySigningKey(pq::MlDsa87PrivateKey private_key) noexcept : private_key_(std::move(private_key)) {}
  IdentitySigningKey(IdentitySigningKey&&) noexcept = default;
  IdentitySigningKey& operator=(IdentitySigningKey&&) noexcept = default;
  IdentitySigningKey(const IdentitySigningKey&) = delete;
  IdentitySigningKey& operator=(const IdentitySigningKey&) = delete;

  // The 2592-byte FIPS 204 encoding.
  [[nodiscard]] std::span<const std::uint8_t, pq::kMlDsa87PublicKeyBytes> public_key() const noexcept {
    return private_key_.public_key().encoded();
  }
  [[nodiscard]] const pq::MlDsa87PrivateKey& private_key() const noexcept { return private_key_; }

 private:
  pq::MlDsa87PrivateKey private_key_;
};

// The primary address's note-receive key.
[[nodiscard]] Expected<NoteReceiveKey, ReceiveIdentityError> derive_receive_note_key(const WalletSeed& seed,
                                                                                     const NetworkProfileId& network);

// A sub-address's note-receive key; the indices enter the info as account, then index.
[[nodiscard]] Expected<NoteReceiveKey, ReceiveIdentityError> derive_subaddress_note_key(
    const WalletSeed& seed, const NetworkProfileId& network, std::uint32_t account_index, std::uint32_t address_index);

// The identity key named by `label` (the primary or the sub-address identity
// label) and `extra` (empty, or account then index as big-endian u32).
[[nodiscard]] Expected<IdentitySigningKey, ReceiveIdentityError> derive_identity_signing_key(
    const WalletSeed& seed, const NetworkProfileId& network, ByteView label, ByteView extra);

}  // namespace tessal
