/*
 * Builds and reads the text form of a short address: a network tag and an identity address, each
 * cut from a domain-separated hash, then a four-byte checksum over both, base64url-encoded after a
 * fixed prefix. identity_address_and_tag derives the two parts. encode_short_address lays them out
 * and appends the checksum. parse_short_address reverses this, checking length, prefix, encoding,
 * decoded size and checksum in that order. Any failed hash surfaces as HashUnavailable.
 */
#include "tessal/core/short_address.hpp"

#include <algorithm>
#include <array>
#include <new>

#include "tessal/core/base64url.hpp"
#include "tessal/core/constant_time.hpp"
#include "tessal/core/domain_hash.hpp"
#include "tessal/core/labels.hpp"

namespace tessal {
namespace {

constexpr std::size_t kChecksumBytes = 4;
// The checksum covers only the tag and address at the front of the payload, and the checksum fills
// the rest, as the first assert below requires.
constexpr std::size_t kChecksummedBytes = kNetworkTagBytes + kIdentityAddressBytes;
constexpr std::size_t kEncodedPayloadLength = kShortAddressTextLength - kShortAddressPrefix.size();

static_assert(kChecksummedBytes + kChecksumBytes == kShortAddressPayloadBytes);
// The encoded payload exactly fills the text after the prefix, so a text of
// kShortAddressTextLength characters has room for nothing else.
static_assert(base64url_encoded_length(kShortAddressPayloadBytes) == kEncodedPayloadLength);

using Payload = std::array<std::uint8_t, kShortAddressPayloadBytes>;

[[nodiscard]] AddressError hash_unavailable() noexcept { return AddressError::of(AddressError::Kind::HashUnavailable); }

// Hashes only the first kChecksummedBytes of the payload. Whatever sits in the checksum slot
// (zeros while encoding, the received bytes while parsing) does not change the result. The first
// four digest bytes are kept.
Expected<std::array<std::uint8_t, kChecksumBytes>, AddressError> checksum_of(const Payload& payload) noexcept {
  const auto digest =
      domain_hash(as_bytes(labels::kAddressChecksum), {}, ByteView(payload.data(), kChecksummedBytes));
  if (!digest) return fail(hash_unavailable());
  std::array<std::uint8_t, kChecksumBytes> checksum{};
  std::copy_n(digest->begin(), kChecksumBytes, checksum.begin());
  return checksum;
}

}  // namespace

// The tag depends on the network id alone, so every address on one network carries the same tag.
Expected<NetworkTag, AddressError> network_tag(const NetworkProfileId& network) noexcept {
  const auto digest = domain_hash(as_bytes(labels::kNetworkTag), {}, network.bytes);
  if (!digest) return fail(hash_unavailable());
  NetworkTag tag;
  std::copy_n(digest->begin(), kNetworkTagBytes, tag.bytes.begin());
  return tag;
}

Expected<IdentityAddress, AddressError> identity_address(const NetworkProfileId& network,
                                                         IdentityPublicKeyView public_key) noexcept {
  // The message is the network id followed by the public key, which starts at offset 32, right
  // after the 32-byte network id.
  std::array<std::uint8_t, 32 + kIdentityPublicKeyBytes> message{};
  std::copy(network.bytes.begin(), network.bytes.end(), message.begin());
  std::copy(public_key.begin(), public_key.end(), message.begin() + 32);
  const auto digest = domain_hash(as_bytes(labels::kIdentityAddress), {}, message);
  if (!digest) return fail(hash_unavailable());
  return IdentityAddress{*digest};
}

Expected<ShortAddress, AddressError> identity_address_and_tag(const NetworkProfileId& network,
                                                              IdentityPublicKeyView public_key) noexcept {
  const auto address = identity_address(network, public_key);
  if (!address) return fail(address.error());
  const auto tag = network_tag(network);
  if (!tag) return fail(tag.error());
  return ShortAddress{*address, *tag};
}

Expected<std::string, AddressError> encode_short_address(const ShortAddress& short_address) {
  Payload payload{};
  std::copy(short_address.tag.bytes.begin(), short_address.tag.bytes.end(), payload.begin());
  std::copy(short_address.address.bytes.begin(), short_address.address.bytes.end(),
            payload.begin() + kNetworkTagBytes);
  // The checksum is taken once tag and address are in place and before its own slot is written.
  const auto checksum = checksum_of(payload);
  if (!checksum) return fail(checksum.error());
  std::copy(checksum->begin(), checksum->end(), payload.begin() + kChecksummedBytes);

  std::array<char, kEncodedPayloadLength> encoded{};
  encode_base64url(payload, encoded);

  std::string text;
  try {
    // Only the reservation may throw: with the full text length reserved, the prefix and the
    // encoded payload fill it exactly.
    text.reserve(kShortAddressTextLength);
  } catch (const std::bad_alloc&) {
    return fail(AddressError::of(AddressError::Kind::AllocationFailed));
  }
  text.append(kShortAddressPrefix);
  text.append(encoded.data(), encoded.size());
  return text;
}

Expected<ShortAddress, AddressError> parse_short_address(std::string_view text) {
  using Kind = AddressError::Kind;
  // Length is checked first so the prefix slice and the decode below always see a text of exact
  // size.
  if (text.size() != kShortAddressTextLength) {
    return fail(AddressError::invalid_text_length(kShortAddressTextLength, text.size()));
  }
  if (text.substr(0, kShortAddressPrefix.size()) != kShortAddressPrefix) return fail(AddressError::of(Kind::InvalidPrefix));

  const std::string_view encoded = text.substr(kShortAddressPrefix.size());
  Payload payload{};
  const auto decoded = decode_base64url(encoded, payload);
  if (!decoded) return fail(AddressError::of(Kind::InvalidEncoding));

  // Only the canonical text is accepted: non-zero spare bits in the last
  // character would let several texts name one address.
  std::array<char, kEncodedPayloadLength> reencoded{};
  // Re-encoding the decoded bytes and comparing character by character rejects any text that
  // decodes but is not what encoding would produce.
  encode_base64url(ByteView(payload.data(), *decoded), reencoded);
  if (base64url_encoded_length(*decoded) != encoded.size() ||
      !std::equal(encoded.begin(), encoded.end(), reencoded.begin())) {
    return fail(AddressError::of(Kind::InvalidEncoding));
  }
  if (*decoded != kShortAddressPayloadBytes) {
    return fail(AddressError::invalid_length(kShortAddressPayloadBytes, *decoded));
  }

  const auto checksum = checksum_of(payload);
  if (!checksum) return fail(checksum.error());
  if (!ct::equal(*checksum, ByteView(payload.data() + kChecksummedBytes, kChecksumBytes))) {
    return fail(AddressError::of(Kind::ChecksumMismatch));
  }

  ShortAddress short_address;
  std::copy_n(payload.begin(), kNetworkTagBytes, short_address.tag.bytes.begin());
  std::copy_n(payload.begin() + kNetworkTagBytes, kIdentityAddressBytes, short_address.address.bytes.begin());
  return short_address;
}

}  // namespace tessal
