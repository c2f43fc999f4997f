/*
 * Tests the two receive key derivations against an independent computation. Note keys are
 * ML-KEM-1024 key pairs generated from 64 bytes of HKDF-SHA-512 output. Identity signing keys are
 * ML-DSA-87 keys generated from 32 bytes of HKDF output under another salt. The HKDF info is a
 * label, the 32-byte network id and, for sub-addresses or extra bytes, the big-endian account and
 * index. The remaining tests check that repeating a derivation gives the same key, and that
 * changing the label, network, indices or seed gives another.
 */
#include "tessal/core/receive_keys.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tessal/core/labels.hpp"
#include "reference_hkdf.hpp"
#include "test_support.hpp"

namespace tessal {
namespace {

using test::be32_pair;
using test::concat;
using test::reference_hkdf_sha512;
using test::to_hex;

WalletSeed sample_seed() {
  std::array<std::uint8_t, 32> bytes{};
  // Byte i is 0x40 + 3i, so the 32 bytes run from 0x40 to 0x9d without wrapping.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0x40 + 3 * i);
  return WalletSeed(std::span<const std::uint8_t, 32>(bytes));
}

NetworkProfileId network_with_last_byte(std::uint8_t last) {
  NetworkProfileId network = NetworkProfileId::mainnet();
  network.bytes[31] = last;
  return network;
}

// Throws on a failed derivation, so the comparisons never see an absent key.
std::string note_key_hex(const Expected<NoteReceiveKey, ReceiveIdentityError>& key) {
  if (!key) throw std::runtime_error("note key derivation failed");
  return to_hex(key->encapsulation_key());
}

std::string identity_key_hex(const Expected<IdentitySigningKey, ReceiveIdentityError>& key) {
  if (!key) throw std::runtime_error("identity key derivation failed");
  return to_hex(key->public_key());
}

// The HKDF salt and info layouts, checked against a one-shot HKDF and key
// generation from the expanded bytes.
TEST(ReceiveKeys, NoteKeysAreKeyGenerationFromHkdfOfLabelNetworkAndIndices) {
  const WalletSeed seed = sample_seed();
  const NetworkProfileId network = NetworkProfileId::mainnet();
  struct Case {
    const char* name;
    std::vector<std::uint8_t> info;
    Expected<NoteReceiveKey, ReceiveIdentityError> key;
  };
  // The sub-address info ends in 00 00 00 07 01 02 03 04: the big-endian account, then the index.
  Case cases[] = {
      {"primary", concat({as_bytes(labels::kPrimaryNoteKey), network.bytes}), derive_receive_note_key(seed, network)},
      {"sub-address (7, 0x01020304)",
       concat({as_bytes(labels::kSubaddressNoteKey), network.bytes, be32_pair(7, 0x01020304)}),
       derive_subaddress_note_key(seed, network, 7, 0x01020304)},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(row.key.has_value());
    const auto okm = reference_hkdf_sha512(as_bytes(labels::kWalletKeyDerivationSalt), seed.bytes(), row.info, 64);
    // The first 32 output bytes form the first seed and the last 32 the second, in that order.
    const auto expected = pq::MlKem1024KeyPair::from_seeds(std::span<const std::uint8_t, 32>(okm.data(), 32),
                                                           std::span<const std::uint8_t, 32>(okm.data() + 32, 32));
    EXPECT_EQ(to_hex(row.key->encapsulation_key()), to_hex(expected.encapsulation_key()));
    EXPECT_EQ(to_hex(row.key->decapsulation_key()), to_hex(expected.decapsulation_key()));
    // The derived key also carries the network it was made for.
    EXPECT_EQ(row.key->network(), network);
  }
}

TEST(ReceiveKeys, IdentityKeyIsKeyGenerationFromHkdfOfLabelNetworkAndExtra) {
  const WalletSeed seed = sample_seed();
  const NetworkProfileId network = NetworkProfileId::mainnet();
  const auto extra = be32_pair(2, 9);
  // Calls the generic identity derivation directly, with the sub-address label and the pair (2, 9)
  // as the extra bytes.
  const auto key = derive_identity_signing_key(seed, network, as_bytes(labels::kSubaddressIdentity), extra);
  ASSERT_TRUE(key.has_value());
  const auto info = concat({as_bytes(labels::kSubaddressIdentity), network.bytes, extra});
  // 32 bytes here, against 64 for note keys, and the identity salt rather than the wallet salt.
  const auto xi = reference_hkdf_sha512(as_bytes(labels::kIdentityDerivationSalt), seed.bytes(), info, 32);
  const auto expected = pq::MlDsa87PrivateKey::from_seed(xi);
  ASSERT_TRUE(expected.has_value());
  EXPECT_EQ(to_hex(key->public_key()), to_hex(expected->public_key().encoded()));
  // Both the encoded public key and the expanded private key must match, not just the public half.
  EXPECT_EQ(to_hex(key->private_key().expanded()), to_hex(expected->expanded()));
}

TEST(ReceiveKeys, SameInputsSameKeysAndEveryChangeGivesOtherKeys) {
  const WalletSeed seed = sample_seed();
  const NetworkProfileId mainnet = NetworkProfileId::mainnet();
  const NetworkProfileId last_byte_changed = network_with_last_byte(0x01);

  const std::string primary_note = note_key_hex(derive_receive_note_key(seed, mainnet));
  EXPECT_EQ(note_key_hex(derive_receive_note_key(seed, mainnet)), primary_note);
  const std::string note_0_0 = note_key_hex(derive_subaddress_note_key(seed, mainnet, 0, 0));
  const std::string note_0_1 = note_key_hex(derive_subaddress_note_key(seed, mainnet, 0, 1));
  const std::string note_1_0 = note_key_hex(derive_subaddress_note_key(seed, mainnet, 1, 0));
  const std::string note_other_network = note_key_hex(derive_receive_note_key(seed, last_byte_changed));
  const std::vector<std::string> notes = {primary_note, note_0_0, note_0_1, note_1_0, note_other_network};

  const auto primary_label = as_bytes(labels::kPrimaryIdentity);
  const auto sub_label = as_bytes(labels::kSubaddressIdentity);
  // The primary identity passes empty extra bytes, so its info is the label and network only.
  const std::string primary_identity = identity_key_hex(derive_identity_signing_key(seed, mainnet, primary_label, {}));
  EXPECT_EQ(identity_key_hex(derive_identity_signing_key(seed, mainnet, primary_label, {})), primary_identity);
  const std::vector<std::string> identities = {
      primary_identity,
      identity_key_hex(derive_identity_signing_key(seed, mainnet, sub_label, be32_pair(0, 0))),
      identity_key_hex(derive_identity_signing_key(seed, mainnet, sub_label, be32_pair(0, 1))),
      identity_key_hex(derive_identity_signing_key(seed, mainnet, sub_label, be32_pair(1, 0))),
      identity_key_hex(derive_identity_signing_key(seed, last_byte_changed, primary_label, {})),
  };

  // primary, (0,0), (0,1), (1,0), primary on the other network: all distinct.
  for (const auto* keys : {&notes, &identities}) {
    // Each list holds 5 keys, giving 10 pairs per list. The streamed indices name a colliding
    // pair.
    for (std::size_t i = 0; i < keys->size(); ++i) {
      for (std::size_t j = i + 1; j < keys->size(); ++j) EXPECT_NE((*keys)[i], (*keys)[j]) << i << " vs " << j;
    }
  }
}

TEST(ReceiveKeys, OtherSeedGivesOtherKeys) {
  const WalletSeed seed = sample_seed();
  WalletSeed other = seed.clone();
  // Flips the top bit of the first byte, a one-bit change to an otherwise identical clone.
  other.bytes()[0] ^= 0x80;
  const NetworkProfileId network = NetworkProfileId::mainnet();
  EXPECT_NE(note_key_hex(derive_receive_note_key(seed, network)), note_key_hex(derive_receive_note_key(other, network)));
  EXPECT_NE(identity_key_hex(derive_identity_signing_key(seed, network, as_bytes(labels::kPrimaryIdentity), {})),
            identity_key_hex(derive_identity_signing_key(other, network, as_bytes(labels::kPrimaryIdentity), {})));
}

}  // namespace
}  // namespace tessal
