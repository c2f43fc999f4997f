/*
 * Tests short addresses. identity_address_and_tag hashes the network and an identity public key
 * into an address and a 4-byte network tag. The text form is the prefix "tsl2:" followed by
 * unpadded base64url of a 56-byte payload: tag, 48-byte address, and a 4-byte checksum. Helpers
 * split a text into its payload and rebuild a text from a payload, so tests can corrupt single
 * bytes while the encoding stays valid. The parser is checked for round trips and for which error
 * it reports: length before characters, and encoding before the checksum.
 */
#include "tessal/core/short_address.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tessal/core/base64url.hpp"
#include "tessal/core/domain_hash.hpp"
#include "tessal/core/labels.hpp"
#include "test_support.hpp"

namespace tessal {
namespace {

using Kind = AddressError::Kind;

std::array<std::uint8_t, kIdentityPublicKeyBytes> sample_public_key() {
  std::array<std::uint8_t, kIdentityPublicKeyBytes> key{};
  // Byte i is i*31+7, taken modulo 256.
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 31 + 7);
  return key;
}

NetworkProfileId other_network() {
  NetworkProfileId network = NetworkProfileId::mainnet();
  network.bytes[31] ^= 0x01;  // the trailing zero byte
  return network;
}

std::string encode(const ShortAddress& short_address) {
  auto text = encode_short_address(short_address);
  if (!text) throw std::runtime_error("encode_short_address failed");
  return *text;
}

std::array<std::uint8_t, kShortAddressPayloadBytes> payload_of(const std::string& text) {
  std::array<std::uint8_t, kShortAddressPayloadBytes> payload{};
  // Skips the 5-character prefix. The throw means the text did not decode to exactly 56 bytes.
  const auto written = decode_base64url(std::string_view(text).substr(5), payload);
  if (!written || *written != payload.size()) throw std::runtime_error("not a 56-byte payload");
  return payload;
}

std::string text_of(const std::array<std::uint8_t, kShortAddressPayloadBytes>& payload) {
  // Re-encodes canonically, so the spare bits of the last character are zero.
  return std::string(kShortAddressPrefix) + encode_base64url(payload);
}

TEST(IdentityAddressAndTag, HashesOfNetworkAndPublicKey) {
  const auto network = NetworkProfileId::mainnet();
  const auto key = sample_public_key();
  std::vector<std::uint8_t> message(network.bytes.begin(), network.bytes.end());
  message.insert(message.end(), key.begin(), key.end());
  // The address digest covers the 32 network bytes followed by the public key; the tag digest
  // covers only the network.
  const DomainDigest address = domain_hash(as_bytes(labels::kIdentityAddress), {}, message).value();
  const DomainDigest tag = domain_hash(as_bytes(labels::kNetworkTag), {}, network.bytes).value();

  const ShortAddress result = identity_address_and_tag(network, key).value();
  EXPECT_EQ(test::to_hex(result.address.bytes), test::to_hex(address));
  // The tag is the first 4 bytes (8 hex digits) of its digest, while the address keeps the whole
  // digest.
  EXPECT_EQ(test::to_hex(result.tag.bytes), test::to_hex(tag).substr(0, 8));
}

TEST(IdentityAddressAndTag, AnotherNetworkChangesBoth) {
  const auto key = sample_public_key();
  const ShortAddress mainnet = identity_address_and_tag(NetworkProfileId::mainnet(), key).value();
  const ShortAddress other = identity_address_and_tag(other_network(), key).value();
  EXPECT_NE(mainnet.address, other.address);
  EXPECT_NE(mainnet.tag, other.tag);
}

TEST(ShortAddressText, LayoutIsPrefixThenTagAddressAndChecksum) {
  const ShortAddress short_address = identity_address_and_tag(NetworkProfileId::mainnet(), sample_public_key()).value();
  const std::string text = encode(short_address);
  // 56 payload bytes are 448 bits, which need 75 characters; with the 5-character prefix that
  // makes 80.
  ASSERT_EQ(text.size(), 80u);
  EXPECT_EQ(text.substr(0, 5), "tsl2:");

  const auto payload = payload_of(text);
  const ByteView bytes(payload);
  EXPECT_EQ(test::to_hex(bytes.first(4)), test::to_hex(short_address.tag.bytes));
  EXPECT_EQ(test::to_hex(bytes.subspan(4, 48)), test::to_hex(short_address.address.bytes));
  // The checksum covers tag and address, the first 52 payload bytes, and keeps the first 4 bytes
  // of the digest.
  const DomainDigest checksum = domain_hash(as_bytes(labels::kAddressChecksum), {}, bytes.first(52)).value();
  EXPECT_EQ(test::to_hex(bytes.subspan(52)), test::to_hex(checksum).substr(0, 8));
}

TEST(ShortAddressText, RoundTrip) {
  for (const auto& network : {NetworkProfileId::mainnet(), other_network()}) {
    const ShortAddress short_address = identity_address_and_tag(network, sample_public_key()).value();
    const auto parsed = parse_short_address(encode(short_address));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, short_address);
  }
}

TEST(ShortAddressText, RejectedTexts) {
  const std::string valid = encode(identity_address_and_tag(NetworkProfileId::mainnet(), sample_public_key()).value());
  ASSERT_TRUE(parse_short_address(valid).has_value());

  // Replaces one character in place, so the length stays 80.
  auto with_char = [&valid](std::size_t position, char character) {
    std::string text = valid;
    text[position] = character;
    return text;
  };
  // Flips the low bit of one payload byte and re-encodes, so the text stays well formed and only
  // the checksum can catch the change.
  auto with_payload_byte_flipped = [&valid](std::size_t offset) {
    auto payload = payload_of(valid);
    payload[offset] ^= 0x01;
    return text_of(payload);
  };
  std::string upper_prefix = valid;
  upper_prefix.replace(0, 4, "TSL2");
  // One above the canonical last character sets a spare bit; the canonical
  // one is always a multiple of four in the alphabet, so "one above" in ASCII
  // is also one above in the alphabet.
  const std::string spare_bit = with_char(79, static_cast<char>(valid[79] + 1));

  struct Case {
    const char* name;
    std::string text;
    AddressError error;
  };
  // "79 bytes of garbage" shows length is checked before any character. invalid_text_length takes
  // the expected then the actual size. Offsets 0, 51 and 55 are the first tag byte, the last
  // address byte and the last checksum byte.
  const std::vector<Case> cases = {
      {"79 bytes", valid.substr(0, 79), AddressError::invalid_text_length(80, 79)},
      {"81 bytes", valid + "A", AddressError::invalid_text_length(80, 81)},
      {"empty", "", AddressError::invalid_text_length(80, 0)},
      {"79 bytes of garbage", std::string(79, '='), AddressError::invalid_text_length(80, 79)},
      {"capital prefix", upper_prefix, AddressError::of(Kind::InvalidPrefix)},
      {"other separator", with_char(4, ';'), AddressError::of(Kind::InvalidPrefix)},
      {"spare bit set", spare_bit, AddressError::of(Kind::InvalidEncoding)},
      {"plus sign", with_char(10, '+'), AddressError::of(Kind::InvalidEncoding)},
      {"slash", with_char(79, '/'), AddressError::of(Kind::InvalidEncoding)},
      {"padding character", with_char(79, '='), AddressError::of(Kind::InvalidEncoding)},
      {"zero byte", with_char(40, '\0'), AddressError::of(Kind::InvalidEncoding)},
      {"tag byte changed", with_payload_byte_flipped(0), AddressError::of(Kind::ChecksumMismatch)},
      {"address byte changed", with_payload_byte_flipped(51), AddressError::of(Kind::ChecksumMismatch)},
      {"checksum byte changed", with_payload_byte_flipped(55), AddressError::of(Kind::ChecksumMismatch)},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const auto parsed = parse_short_address(row.text);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error(), row.error);
  }
}

TEST(ShortAddressText, SpareBitIsReportedAsEncodingEvenWithAWrongChecksum) {
  auto payload = payload_of(encode(identity_address_and_tag(NetworkProfileId::mainnet(), sample_public_key()).value()));
  // Corrupts the last tag byte so the checksum no longer matches. The last character depends only
  // on checksum byte 55, so it is still canonical before the increment below.
  payload[3] ^= 0x40;
  std::string text = text_of(payload);
  text[79] = static_cast<char>(text[79] + 1);
  const auto parsed = parse_short_address(text);
  ASSERT_FALSE(parsed.has_value());
  // The encoding error wins, so spare bits are checked before the checksum.
  EXPECT_EQ(parsed.error(), AddressError::of(Kind::InvalidEncoding));
}

}  // namespace
}  // namespace tessal
