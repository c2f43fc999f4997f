/*
 * Tests address records using three receive identities derived once per suite from a fixed seed.
 * They cover a record's byte layout with its parse and serialize round trip, the short-address
 * text round trip, a table of verify_address_record outcomes, and short_address_matches. The
 * table's outcomes show that the network and short-address checks run before the signature check:
 * a public key edit without a matching address reports AddressMismatch, not InvalidSignature.
 */
#include "tessal/core/address_record.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tessal/core/labels.hpp"
#include "tessal/core/receive_identity.hpp"
#include "test_support.hpp"

namespace tessal {
namespace {

using Kind = AddressError::Kind;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kSequence = 1'700'000'000;
constexpr std::uint64_t kExpiry = kSequence + 2'592'000;
// Offsets follow the layout checked below: 4 magic bytes and a 2-byte version, then the 32-byte
// network at 6, so the 8-byte sequence starts at 38 and the 8-byte expiry at 46.
constexpr std::size_t kSequenceOffset = 38;
constexpr std::size_t kExpiryOffset = 46;
// The 2592-byte public key from 54 ends at 2646, where the 1568-byte encapsulation key starts.
// That key ends at 4214, and the signature fills the rest, 4627 bytes up to 8841.
constexpr std::size_t kPublicKeyOffset = 54;
constexpr std::size_t kEncapsulationKeyOffset = 2646;
constexpr std::size_t kSignatureOffset = 4214;

// Mainnet with its last byte set to 0x01, a network that differs from mainnet in one byte only.
NetworkProfileId other_network() {
  NetworkProfileId network = NetworkProfileId::mainnet();
  network.bytes[31] = 0x01;
  return network;
}

ReceiveIdentity derive(const NetworkProfileId& network, std::optional<std::pair<std::uint32_t, std::uint32_t>> sub) {
  std::array<std::uint8_t, 32> bytes{};
  // The seed repeats 0x00, 0x11, ..., 0xFF twice; byte 17, for example, is 0x11 * 1 = 0x11.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0x11 * (i % 16));
  const WalletSeed seed{std::span<const std::uint8_t, 32>(bytes)};
  auto identity = sub ? derive_subaddress_receive_identity(seed, network, sub->first, sub->second, kSequence, kExpiry)
                      : derive_primary_receive_identity(seed, network, kSequence, kExpiry);
  // A failed derivation throws rather than returning an identity.
  if (!identity) throw std::runtime_error("derivation failed");
  return *identity;
}

// Three addresses, derived once: the primary on mainnet, a sub-address on
// mainnet and the primary on a network differing only in its last byte.
class AddressRecordTest : public ::testing::Test {
 protected:
  // The identities are shared read-only by every test of the suite and released once at its end.
  static void SetUpTestSuite() {
    primary_ = std::make_unique<ReceiveIdentity>(derive(NetworkProfileId::mainnet(), std::nullopt));
    subaddress_ = std::make_unique<ReceiveIdentity>(derive(NetworkProfileId::mainnet(), std::pair{0u, 1u}));
    other_network_ = std::make_unique<ReceiveIdentity>(derive(other_network(), std::nullopt));
  }
  static void TearDownTestSuite() {
    primary_.reset();
    subaddress_.reset();
    other_network_.reset();
  }

  // A short address is just an identity's address and tag.
  static ShortAddress short_address_of(const ReceiveIdentity& identity) { return {identity.address, identity.tag}; }
  static Bytes bytes_of(const ReceiveIdentity& identity) { return {identity.record.begin(), identity.record.end()}; }

  static inline std::unique_ptr<ReceiveIdentity> primary_;
  static inline std::unique_ptr<ReceiveIdentity> subaddress_;
  static inline std::unique_ptr<ReceiveIdentity> other_network_;
};

// Size, header, network, sequence and expiry are read straight from the bytes before parsing, so a
// parser error cannot hide a layout change.
TEST_F(AddressRecordTest, LayoutOfADerivedRecord) {
  const Bytes bytes = bytes_of(*primary_);
  ASSERT_EQ(bytes.size(), 8841u);
  EXPECT_EQ(test::to_hex(ByteView(bytes).first(6)), "54534c520001");  // "TSLR", version 1
  EXPECT_EQ(test::to_hex(ByteView(bytes).subspan(6, 32)), NetworkProfileId::mainnet().to_hex());
  EXPECT_EQ(load_be64(bytes.data() + kSequenceOffset), kSequence);
  EXPECT_EQ(load_be64(bytes.data() + kExpiryOffset), kExpiry);

  const auto record = parse_address_record(bytes);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->network, NetworkProfileId::mainnet());
  EXPECT_EQ(record->sequence, kSequence);
  EXPECT_EQ(record->expiry, kExpiry);
  EXPECT_EQ(test::to_hex(record->public_key), test::to_hex(ByteView(bytes).subspan(kPublicKeyOffset, 2592)));
  EXPECT_EQ(test::to_hex(record->encapsulation_key),
            test::to_hex(ByteView(bytes).subspan(kEncapsulationKeyOffset, 1568)));
  EXPECT_EQ(test::to_hex(record->signature), test::to_hex(ByteView(bytes).subspan(kSignatureOffset)));
  // Serializing the parsed record reproduces the derived bytes exactly.
  EXPECT_EQ(serialize_address_record(*record), primary_->record);

  // The signed message is the signing label followed by every record byte before the signature,
  // the first 4214.
  const auto signing = address_record_signing_bytes(*record);
  Bytes expected_signing(labels::kAddressRecordSigning.begin(), labels::kAddressRecordSigning.end());
  expected_signing.insert(expected_signing.end(), bytes.begin(), bytes.begin() + kSignatureOffset);
  EXPECT_EQ(Bytes(signing.begin(), signing.end()), expected_signing);

  // The identity's address and tag are those of the record's network and key.
  EXPECT_EQ(identity_address_and_tag(record->network, record->public_key).value(), short_address_of(*primary_));
}

TEST_F(AddressRecordTest, ShortAddressOfAnIdentityParsesToItsAddressAndTag) {
  // The text from the identity parses back to the same address and tag, so encoding and parsing
  // agree.
  const auto text = receive_identity_short_address(*primary_);
  ASSERT_TRUE(text.has_value());
  const auto parsed = parse_short_address(*text);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, short_address_of(*primary_));
}

TEST_F(AddressRecordTest, VerificationTable) {
  const NetworkProfileId mainnet = NetworkProfileId::mainnet();
  const ShortAddress own = short_address_of(*primary_);
  constexpr std::uint64_t kFar = std::numeric_limits<std::uint64_t>::max();

  // edited flips the bits of mask in one byte by XOR; resized truncates or pads with zeros.
  auto edited = [](std::size_t offset, std::uint8_t mask) {
    return [offset, mask](Bytes& bytes) { bytes[offset] ^= mask; };
  };
  auto resized = [](std::size_t size) {
    return [size](Bytes& bytes) { bytes.resize(size, 0); };
  };
  // The mainnet address with the other network's tag.
  ShortAddress foreign_tag = own;
  // Only the tag changes; the identity address stays the primary's.
  foreign_tag.tag = other_network_->tag;
  // An address computed from a public key with one byte changed: the
  // address check passes, so only the signature can catch the edit.
  auto public_key_edited_address = [&] {
    auto record = parse_address_record(bytes_of(*primary_));
    // Changes byte 5 of the public key, the same byte the table edits at kPublicKeyOffset + 5.
    record->public_key[5] ^= 0x01;
    return identity_address_and_tag(mainnet, record->public_key).value();
  }();

  struct Case {
    const char* name;
    const ReceiveIdentity* identity;
    std::function<void(Bytes&)> edit;
    ShortAddress short_address;
    // low and high bound the expiry: the rows accept an expiry equal to high but reject one equal
    // to low or above high.
    std::uint64_t low;
    std::uint64_t high;
    // When set, the record's sequence must be above it.
    std::optional<std::uint64_t> known_sequence;
    std::optional<AddressError> error;  // none: accepted
  };
  // Byte 37 is the last network byte. XOR with 0x03 turns version byte 0x01 into 0x02, and byte 4
  // ^ 0x01 makes the version 0x0101. Byte 8840 is the last of an 8841-byte record.
  const std::vector<Case> cases = {
      {"accepted, expiry == high", primary_.get(), nullptr, own, kSequence, kExpiry, std::nullopt, std::nullopt},
      {"sub-address accepted", subaddress_.get(), nullptr, short_address_of(*subaddress_), 0, kFar, std::nullopt,
       std::nullopt},
      {"expiry == low", primary_.get(), nullptr, own, kExpiry, kFar, std::nullopt, AddressError::of(Kind::Expired)},
      {"expiry == high + 1", primary_.get(), nullptr, own, 0, kExpiry - 1, std::nullopt,
       AddressError::of(Kind::ExpiryTooFar)},
      {"known sequence one below", primary_.get(), nullptr, own, 0, kFar, kSequence - 1, std::nullopt},
      {"known sequence equal", primary_.get(), nullptr, own, 0, kFar, kSequence,
       AddressError::of(Kind::SequenceNotNewer)},
      {"known sequence above", primary_.get(), nullptr, own, 0, kFar, kSequence + 1,
       AddressError::of(Kind::SequenceNotNewer)},
      {"record of another network", other_network_.get(), nullptr, short_address_of(*other_network_), 0, kFar,
       std::nullopt, AddressError::of(Kind::WrongNetwork)},
      {"record of another address", primary_.get(), nullptr, short_address_of(*subaddress_), 0, kFar, std::nullopt,
       AddressError::of(Kind::AddressMismatch)},
      {"short address with another network's tag", primary_.get(), nullptr, foreign_tag, 0, kFar, std::nullopt,
       AddressError::of(Kind::AddressMismatch)},
      {"sequence edited", primary_.get(), edited(kSequenceOffset + 7, 0x01), own, 0, kFar, std::nullopt,
       AddressError::of(Kind::InvalidSignature)},
      {"expiry edited", primary_.get(), edited(kExpiryOffset + 6, 0x01), own, 0, kFar, std::nullopt,
       AddressError::of(Kind::InvalidSignature)},
      {"encapsulation key edited", primary_.get(), edited(kEncapsulationKeyOffset + 100, 0x20), own, 0, kFar,
       std::nullopt, AddressError::of(Kind::InvalidSignature)},
      {"last encapsulation key byte edited", primary_.get(), edited(kSignatureOffset - 1, 0x80), own, 0, kFar,
       std::nullopt, AddressError::of(Kind::InvalidSignature)},
      {"public key edited, address to match", primary_.get(), edited(kPublicKeyOffset + 5, 0x01),
       public_key_edited_address, 0, kFar, std::nullopt, AddressError::of(Kind::InvalidSignature)},
      {"signature edited", primary_.get(), edited(kSignatureOffset + 10, 0x04), own, 0, kFar, std::nullopt,
       AddressError::of(Kind::InvalidSignature)},
      {"last signature byte edited", primary_.get(), edited(8840, 0x01), own, 0, kFar, std::nullopt,
       AddressError::of(Kind::InvalidSignature)},
      {"public key edited", primary_.get(), edited(kPublicKeyOffset + 5, 0x01), own, 0, kFar, std::nullopt,
       AddressError::of(Kind::AddressMismatch)},
      {"network edited", primary_.get(), edited(37, 0x01), own, 0, kFar, std::nullopt,
       AddressError::of(Kind::WrongNetwork)},
      {"magic edited", primary_.get(), edited(0, 0x20), own, 0, kFar, std::nullopt,
       AddressError::of(Kind::InvalidMagic)},
      {"version 2", primary_.get(), edited(5, 0x03), own, 0, kFar, std::nullopt, AddressError::unsupported_version(2)},
      {"version 0x0101", primary_.get(), edited(4, 0x01), own, 0, kFar, std::nullopt,
       AddressError::unsupported_version(0x0101)},
      {"8840 bytes", primary_.get(), resized(8840), own, 0, kFar, std::nullopt, AddressError::invalid_length(8841, 8840)},
      {"8842 bytes", primary_.get(), resized(8842), own, 0, kFar, std::nullopt, AddressError::invalid_length(8841, 8842)},
      {"empty", primary_.get(), resized(0), own, 0, kFar, std::nullopt, AddressError::invalid_length(8841, 0)},
  };
  // Each row starts from a fresh copy of its identity's record and verifies it against mainnet.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Bytes bytes = bytes_of(*row.identity);
    if (row.edit) row.edit(bytes);
    const auto result = verify_address_record(bytes, row.short_address, mainnet, row.low, row.high, row.known_sequence);
    if (row.error) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), *row.error);
    } else {
      // On an unexpected failure the error kind is printed as a number.
      ASSERT_TRUE(result.has_value()) << static_cast<int>(result.error().kind);
      // An accepted record re-serializes to the original bytes.
      EXPECT_EQ(serialize_address_record(*result), row.identity->record);
    }
  }
}

// The same record that fails as WrongNetwork against mainnet verifies when the network passed is
// its own, with high equal to its expiry.
TEST_F(AddressRecordTest, ARecordOfAnotherNetworkIsValidOnItsOwnNetwork) {
  const auto result = verify_address_record(bytes_of(*other_network_), short_address_of(*other_network_),
                                            other_network(), 0, kExpiry, std::nullopt);
  EXPECT_TRUE(result.has_value());
}

// short_address_matches returns an Expected boolean, so each check unwraps it with value().
TEST_F(AddressRecordTest, ShortAddressMatchesOnlyItsOwnRecord) {
  const auto primary = parse_address_record(bytes_of(*primary_));
  const auto other = parse_address_record(bytes_of(*other_network_));
  ASSERT_TRUE(primary && other);
  EXPECT_TRUE(short_address_matches(short_address_of(*primary_), *primary).value());
  EXPECT_FALSE(short_address_matches(short_address_of(*subaddress_), *primary).value());
  // The other network's tag never matches, even with the right identity address.
  ShortAddress foreign_tag = short_address_of(*primary_);
  foreign_tag.tag = other_network_->tag;
  EXPECT_FALSE(short_address_matches(foreign_tag, *primary).value());
  // The primary's short address against the other network's record fails, since that record's
  // network and key give a different address and tag.
  EXPECT_FALSE(short_address_matches(short_address_of(*primary_), *other).value());
}

}  // namespace
}  // namespace tessal
