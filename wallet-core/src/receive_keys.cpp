/*
 * Derives a wallet's post-quantum receive keys from its seed with HKDF-SHA512: ML-KEM-1024 note
 * keys for the primary address and for each account/address pair, and ML-DSA-87 identity signing
 * keys. Each public function builds an HKDF info string that starts with a label and the network
 * profile id, so keys for different purposes or networks come from different expansions of the
 * same seed. The two note-key functions share note_key_from_info, which extracts under the wallet
 * key salt. Identity keys extract under a separate salt. The local info buffers are wiped on every
 * return.
 */
#include "tessal/core/receive_keys.hpp"

#include <algorithm>
#include <new>

#include "tessal/core/labels.hpp"
#include "tessal/crypto/hkdf.hpp"

namespace tessal {
namespace {

using Kind = ReceiveIdentityError::Kind;
using crypto::HkdfHash;

constexpr std::size_t kNetworkIdBytes = sizeof(NetworkProfileId::bytes);
constexpr std::size_t kPrimaryNoteInfoBytes = labels::kPrimaryNoteKey.size() + kNetworkIdBytes;
// The extra 8 bytes hold the account and address indices, 4 big-endian bytes each.
constexpr std::size_t kSubaddressNoteInfoBytes = labels::kSubaddressNoteKey.size() + kNetworkIdBytes + 8;

// These pin the info sizes, so a change to a label or to the network id length stops the build
// instead of changing every derived key.
static_assert(kPrimaryNoteInfoBytes == 64);
static_assert(kSubaddressNoteInfoBytes == 75);

// Expands 64 bytes from the seed under `info` and runs ML-KEM-1024 key
// generation with d = bytes 0..32 and z = bytes 32..64.
Expected<NoteReceiveKey, ReceiveIdentityError> note_key_from_info(const WalletSeed& seed,
                                                                  const NetworkProfileId& network, ByteView info) {
  // The extract step depends only on the salt and the seed; purpose and network enter only through
  // info in the expand step.
  const auto prk = crypto::hkdf_extract(HkdfHash::Sha512, as_bytes(labels::kWalletKeyDerivationSalt), seed.bytes());
  if (!prk) return fail(ReceiveIdentityError{Kind::NoteKeyDerivationFailed});
  SecretArray<64> output_key_material;
  if (!crypto::hkdf_expand(*prk, info, output_key_material.bytes())) {
    return fail(ReceiveIdentityError{Kind::NoteKeyDerivationFailed});
  }
  // The first 32 bytes become d and the last 32 become z, and the network is kept with the key
  // pair.
  const auto bytes = std::span<const std::uint8_t, 64>(output_key_material.bytes());
  return NoteReceiveKey(pq::MlKem1024KeyPair::from_seeds(bytes.first<32>(), bytes.last<32>()), network);
}

}  // namespace

Expected<NoteReceiveKey, ReceiveIdentityError> derive_receive_note_key(const WalletSeed& seed,
                                                                       const NetworkProfileId& network) {
  std::array<std::uint8_t, kPrimaryNoteInfoBytes> info{};
  // The guard wipes the info bytes on every return path, including failures inside
  // note_key_from_info.
  WipeGuard wipe_info([&info] { secure_wipe(info); });
  const auto after_label = std::copy(labels::kPrimaryNoteKey.begin(), labels::kPrimaryNoteKey.end(), info.begin());
  std::copy(network.bytes.begin(), network.bytes.end(), after_label);
  return note_key_from_info(seed, network, info);
}

Expected<NoteReceiveKey, ReceiveIdentityError> derive_subaddress_note_key(const WalletSeed& seed,
                                                                          const NetworkProfileId& network,
                                                                          std::uint32_t account_index,
                                                                          std::uint32_t address_index) {
  std::array<std::uint8_t, kSubaddressNoteInfoBytes> info{};
  WipeGuard wipe_info([&info] { secure_wipe(info); });
  auto position = std::copy(labels::kSubaddressNoteKey.begin(), labels::kSubaddressNoteKey.end(), info.begin());
  position = std::copy(network.bytes.begin(), network.bytes.end(), position);
  // The indices follow the network id big-endian, so account 1, address 2 appends 00 00 00 01 00
  // 00 00 02; the info size leaves exactly these 8 bytes after position.
  store_be32(&*position, account_index);
  store_be32(&*position + 4, address_index);
  return note_key_from_info(seed, network, info);
}

Expected<IdentitySigningKey, ReceiveIdentityError> derive_identity_signing_key(const WalletSeed& seed,
                                                                               const NetworkProfileId& network,
                                                                               ByteView label, ByteView extra) {
  // This salt differs from the note keys' salt, so an identity key and a note key never share a
  // pseudorandom key, even for equal info bytes.
  const auto prk = crypto::hkdf_extract(HkdfHash::Sha512, as_bytes(labels::kIdentityDerivationSalt), seed.bytes());
  if (!prk) return fail(ReceiveIdentityError{Kind::KeyDerivationFailed});

  // The secure allocator wipes the buffer's whole capacity when it is freed.
  SecureBytes info;
  try {
    // Reserving the full length first means the three inserts below never reallocate, so no
    // partial copy of the info is left in a freed block.
    info.reserve(label.size() + kNetworkIdBytes + extra.size());
  } catch (const std::bad_alloc&) {
    return fail(ReceiveIdentityError{Kind::AllocationFailed});
  }
  info.insert(info.end(), label.begin(), label.end());
  info.insert(info.end(), network.bytes.begin(), network.bytes.end());
  info.insert(info.end(), extra.begin(), extra.end());

  SecretArray<pq::kMlDsa87SeedBytes> key_seed;
  // This expands exactly the ML-DSA-87 seed length from the PRK.
  if (!crypto::hkdf_expand(*prk, info, key_seed.bytes())) return fail(ReceiveIdentityError{Kind::KeyDerivationFailed});
  // An allocation failure while the private key is built is reported as KeyDerivationFailed, not
  // AllocationFailed.
  try {
    auto private_key = pq::MlDsa87PrivateKey::from_seed(key_seed.bytes());
    if (!private_key) return fail(ReceiveIdentityError{Kind::KeyDerivationFailed});
    return IdentitySigningKey(std::move(*private_key));
  } catch (const std::bad_alloc&) {
    return fail(ReceiveIdentityError{Kind::KeyDerivationFailed});
  }
}

}  // namespace tessal
