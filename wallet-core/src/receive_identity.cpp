/*
 * Builds signed receive identities for a wallet. Each path derives a note key that carries an
 * ML-KEM encapsulation key and an identity signing key from the seed. sign_address_record fills a
 * record with the network, sequence, expiry, identity public key and encapsulation key, signs the
 * record's signing bytes, and stores the signature in it. It returns the identity address, tag and
 * serialised record. The primary and subaddress paths differ only in their derivation inputs, and
 * the first error from any step is returned unchanged.
 */
#include "tessal/core/receive_identity.hpp"

#include <algorithm>
#include <array>

#include "tessal/core/labels.hpp"

namespace tessal {
namespace {

using Kind = ReceiveIdentityError::Kind;

// Ties the public ML-KEM-1024 encapsulation key size to the size used by the receive-identity
// types, so the two cannot drift apart.
static_assert(pq::kMlKem1024EncapsulationKeyBytes == kEncapsulationKeyBytes);

}  // namespace

Expected<ReceiveIdentity, ReceiveIdentityError> sign_address_record(const IdentitySigningKey& signing_key,
                                                                    const NetworkProfileId& network,
                                                                    std::uint64_t sequence, std::uint64_t expiry,
                                                                    EncapsulationKeyView encapsulation_key) {
  // The key type holds only ML-DSA-87 keys with 2592-byte public keys, and its
  // signatures are always 4627 bytes, so the "invalid identity key" outcome
  // cannot arise here.
  AddressRecord record;
  record.network = network;
  record.sequence = sequence;
  record.expiry = expiry;
  std::copy(signing_key.public_key().begin(), signing_key.public_key().end(), record.public_key.begin());
  std::copy(encapsulation_key.begin(), encapsulation_key.end(), record.encapsulation_key.begin());

  // The signing bytes are taken while record.signature is still default, so the signature never
  // covers itself.
  const AddressRecordSigningBytes signing_bytes = address_record_signing_bytes(record);
  auto signature = signing_key.private_key().sign(signing_bytes);
  if (!signature) return fail(ReceiveIdentityError{Kind::SigningFailed});
  // Wipes the returned signature buffer on every exit after this line, once it has been copied
  // into the record.
  WipeGuard wipe_signature([&signature] { secure_wipe(*signature); });
  record.signature = *signature;

  // The address and tag depend only on the network and the identity public key, so changing the
  // sequence or expiry keeps the same address.
  const auto address_and_tag = identity_address_and_tag(network, record.public_key);
  if (!address_and_tag) return fail(ReceiveIdentityError{Kind::HashUnavailable});
  return ReceiveIdentity{address_and_tag->address, address_and_tag->tag, serialize_address_record(record)};
}

Expected<ReceiveIdentity, ReceiveIdentityError> derive_primary_receive_identity(const WalletSeed& seed,
                                                                                const NetworkProfileId& network,
                                                                                std::uint64_t sequence,
                                                                                std::uint64_t expiry) {
  // The note key is derived first; its failure returns before any identity key is derived.
  const auto note_key = derive_receive_note_key(seed, network);
  if (!note_key) return fail(note_key.error());
  // The primary identity uses its own label with no extra bytes.
  const auto identity_key = derive_identity_signing_key(seed, network, as_bytes(labels::kPrimaryIdentity), {});
  if (!identity_key) return fail(identity_key.error());
  return sign_address_record(*identity_key, network, sequence, expiry, note_key->encapsulation_key());
}

Expected<ReceiveIdentity, ReceiveIdentityError> derive_subaddress_receive_identity(
    const WalletSeed& seed, const NetworkProfileId& network, std::uint32_t account_index, std::uint32_t address_index,
    std::uint64_t sequence, std::uint64_t expiry) {
  const auto note_key = derive_subaddress_note_key(seed, network, account_index, address_index);
  if (!note_key) return fail(note_key.error());
  std::array<std::uint8_t, 8> extra{};
  // extra is the account index then the address index, each big-endian: account 1, address 2 gives
  // 00 00 00 01 00 00 00 02.
  store_be32(extra.data(), account_index);
  store_be32(extra.data() + 4, address_index);
  const auto identity_key =
      derive_identity_signing_key(seed, network, as_bytes(labels::kSubaddressIdentity), extra);
  if (!identity_key) return fail(identity_key.error());
  return sign_address_record(*identity_key, network, sequence, expiry, note_key->encapsulation_key());
}

}  // namespace tessal
