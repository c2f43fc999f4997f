/*
 * Tests receive identity derivation: a primary or an (account, index) sub-address identity is
 * derived from a wallet seed and a network id. The result is a signed address record plus the
 * short address and tag it is checked against. Helpers build seeds and network ids from hex,
 * derive with a fixed sequence and expiry, and verify a record with bounds 0 and the largest
 * uint64. The tests cover determinism of the unsigned part, distinctness across addresses and
 * networks, and failure when randomness is unavailable. They also cover known answers from a JSON
 * file, which independently recompute the two HKDF outputs.
 */
#include "tessal/core/receive_identity.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tessal/core/labels.hpp"
#include "tessal/platform/fault_injection.hpp"
#include "reference_hkdf.hpp"
#include "test_support.hpp"

namespace tessal {
namespace {

using test::from_hex;
using test::to_hex;

// Fixed sequence and expiry that derive passes to both derivation functions.
constexpr std::uint64_t kSequence = 1'700'000'000;
constexpr std::uint64_t kExpiry = kSequence + 2'592'000;
// Upper bound that verifies passes to verify_address_record.
constexpr std::uint64_t kFar = std::numeric_limits<std::uint64_t>::max();

// Throws rather than returning an error, so a malformed vector fails the test at once. The
// fixed-extent span needs exactly 32 bytes.
WalletSeed seed_from_hex(std::string_view hex) {
  const auto bytes = from_hex(hex);
  if (bytes.size() != 32) throw std::runtime_error("a seed is 32 bytes");
  return WalletSeed(std::span<const std::uint8_t, 32>(bytes.data(), 32));
}

NetworkProfileId network_from_hex(std::string_view hex) {
  const auto bytes = from_hex(hex);
  if (bytes.size() != 32) throw std::runtime_error("a network id is 32 bytes");
  NetworkProfileId network;
  std::copy(bytes.begin(), bytes.end(), network.bytes.begin());
  return network;
}

// With sub set, first is the account and second the index; without it, the primary identity is
// derived.
ReceiveIdentity derive(const WalletSeed& seed, const NetworkProfileId& network,
                       std::optional<std::pair<std::uint32_t, std::uint32_t>> sub) {
  auto identity = sub ? derive_subaddress_receive_identity(seed, network, sub->first, sub->second, kSequence, kExpiry)
                      : derive_primary_receive_identity(seed, network, kSequence, kExpiry);
  if (!identity) throw std::runtime_error("derivation failed");
  return *identity;
}

// The public part of an identity: everything before the signature, which
// holds network, sequence, expiry, public key and encapsulation key.
std::string unsigned_part(const ReceiveIdentity& identity) {
  return to_hex(ByteView(identity.record).first(kAddressRecordSignedBytes));
}

// Passes 0 and kFar where KnownAnswers passes the record's own sequence and expiry, and nullopt as
// the last argument.
bool verifies(const ReceiveIdentity& identity, const NetworkProfileId& network) {
  return verify_address_record(identity.record, {identity.address, identity.tag}, network, 0, kFar, std::nullopt)
      .has_value();
}

TEST(ReceiveIdentity, DeterministicAndDistinctPerAddressAndNetwork) {
  const WalletSeed seed = seed_from_hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  const NetworkProfileId mainnet = NetworkProfileId::mainnet();
  NetworkProfileId last_byte_changed = mainnet;
  last_byte_changed.bytes[31] = 0x01;

  const ReceiveIdentity primary = derive(seed, mainnet, std::nullopt);
  const ReceiveIdentity again = derive(seed, mainnet, std::nullopt);
  EXPECT_EQ(again.address, primary.address);
  EXPECT_EQ(again.tag, primary.tag);
  // The signed bytes match, so only the signature differs between the two runs.
  EXPECT_EQ(unsigned_part(again), unsigned_part(primary));
  // Hedged signing: a fresh signature each time, both valid.
  EXPECT_NE(to_hex(again.record), to_hex(primary.record));
  EXPECT_TRUE(verifies(primary, mainnet));
  EXPECT_TRUE(verifies(again, mainnet));

  const std::vector<std::pair<const char*, ReceiveIdentity>> others = {
      {"(0, 0)", derive(seed, mainnet, std::pair{0u, 0u})},
      {"(0, 1)", derive(seed, mainnet, std::pair{0u, 1u})},
      {"(1, 0)", derive(seed, mainnet, std::pair{1u, 0u})},
      {"other network", derive(seed, last_byte_changed, std::nullopt)},
  };
  // The pointers into others stay valid because others is not changed after this. The 5 entries
  // give 10 pairs, and each pair is checked for distinct public key, encapsulation key and
  // address.
  std::vector<std::pair<const char*, const ReceiveIdentity*>> all = {{"primary", &primary}};
  for (const auto& [name, identity] : others) all.emplace_back(name, &identity);
  for (std::size_t i = 0; i < all.size(); ++i) {
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      SCOPED_TRACE(std::string(all[i].first) + " vs " + all[j].first);
      const auto a = parse_address_record(all[i].second->record);
      const auto b = parse_address_record(all[j].second->record);
      ASSERT_TRUE(a && b);
      EXPECT_NE(to_hex(a->public_key), to_hex(b->public_key));
      EXPECT_NE(to_hex(a->encapsulation_key), to_hex(b->encapsulation_key));
      EXPECT_NE(all[i].second->address, all[j].second->address);
    }
  }
  // Only the network-changed identity is checked for a different tag. The four same-network
  // identities are not compared by tag.
  EXPECT_NE(others[3].second.tag, primary.tag);
  EXPECT_TRUE(verifies(others[3].second, last_byte_changed));
}

// Hedged signing needs fresh randomness; without it no record is made.
TEST(ReceiveIdentity, SigningWithoutRandomnessIsSigningFailed) {
  const WalletSeed seed = seed_from_hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  // Injects EIO into the platform Random call while no_random is in scope, covering both
  // derivations below.
  const platform::ScopedFault no_random(platform::PlatformCall::Random, EIO, 0, 1000);
  const auto primary = derive_primary_receive_identity(seed, NetworkProfileId::mainnet(), kSequence, kExpiry);
  ASSERT_FALSE(primary.has_value());
  EXPECT_EQ(primary.error().kind, ReceiveIdentityError::Kind::SigningFailed);
  const auto sub = derive_subaddress_receive_identity(seed, NetworkProfileId::mainnet(), 0, 1, kSequence, kExpiry);
  ASSERT_FALSE(sub.has_value());
  EXPECT_EQ(sub.error().kind, ReceiveIdentityError::Kind::SigningFailed);
}

// Our own known answers: they pin every label of the receive keys, the short
// address and the record signing, so that an accidental change of any of
// them (which would change every wallet's addresses) fails here.
TEST(ReceiveIdentity, KnownAnswers) {
  const auto vectors = test::load_json_vectors("own/receive_identity_kat.json");
  // Keeps an empty vector file from letting the loop pass without checking anything.
  ASSERT_FALSE(vectors["cases"].empty());
  for (const auto& known : vectors["cases"]) {
    SCOPED_TRACE(known["name"].get<std::string>());
    const WalletSeed seed = seed_from_hex(known["seed"].get<std::string>());
    const NetworkProfileId network = network_from_hex(known["network"].get<std::string>());
    const std::uint64_t sequence = known["sequence"];
    const std::uint64_t expiry = known["expiry"];
    const bool primary = known["kind"] == "primary";
    // Primary cases carry no account or index, so 0 fills the unused values.
    const std::uint32_t account = primary ? 0 : known["account"].get<std::uint32_t>();
    const std::uint32_t index = primary ? 0 : known["index"].get<std::uint32_t>();

    // The two HKDF outputs, computed independently of the wallet's code.
    const auto note_info = primary ? test::concat({as_bytes(labels::kPrimaryNoteKey), network.bytes})
                                   : test::concat({as_bytes(labels::kSubaddressNoteKey), network.bytes,
                                                   test::be32_pair(account, index)});
    // 64 bytes of note key material under the wallet salt; the identity seed below is 32 bytes
    // under a separate salt.
    EXPECT_EQ(to_hex(test::reference_hkdf_sha512(as_bytes(labels::kWalletKeyDerivationSalt), seed.bytes(),
                                                 note_info, 64)),
              known["note_key_okm"]);
    const auto identity_info = primary ? test::concat({as_bytes(labels::kPrimaryIdentity), network.bytes})
                                       : test::concat({as_bytes(labels::kSubaddressIdentity), network.bytes,
                                                       test::be32_pair(account, index)});
    EXPECT_EQ(to_hex(test::reference_hkdf_sha512(as_bytes(labels::kIdentityDerivationSalt), seed.bytes(),
                                                 identity_info, 32)),
              known["identity_key_seed"]);

    const auto identity = primary ? derive_primary_receive_identity(seed, network, sequence, expiry)
                                  : derive_subaddress_receive_identity(seed, network, account, index, sequence, expiry);
    ASSERT_TRUE(identity.has_value());
    const auto record = parse_address_record(identity->record);
    ASSERT_TRUE(record.has_value());
    // Keys are compared by their SHA-256 digests rather than in full.
    EXPECT_EQ(to_hex(test::sha256(record->public_key)), known["identity_public_key_sha256"]);
    EXPECT_EQ(to_hex(test::sha256(record->encapsulation_key)), known["encapsulation_key_sha256"]);
    EXPECT_EQ(to_hex(identity->address.bytes), known["identity_address"]);
    EXPECT_EQ(to_hex(identity->tag.bytes), known["network_tag"]);
    // value_or("") turns a failed encoding into an empty string, which cannot equal a stored
    // address.
    EXPECT_EQ(receive_identity_short_address(*identity).value_or(""), known["short_address"]);
    EXPECT_EQ(to_hex(test::sha256(address_record_signing_bytes(*record))), known["signing_bytes_sha256"]);
    // Parses the stored text instead of reusing the identity's own address. This checks that the
    // known short address verifies the freshly signed record at its exact sequence and expiry.
    const auto short_address = parse_short_address(known["short_address"].get<std::string>());
    ASSERT_TRUE(short_address.has_value());
    EXPECT_TRUE(verify_address_record(identity->record, *short_address, network, sequence, expiry, std::nullopt));
  }
}

}  // namespace
}  // namespace tessal
