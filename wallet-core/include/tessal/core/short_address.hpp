// Short addresses: the 80-character text that names a receive address by the
// hash of its ML-DSA-87 public key and its network by a 4-byte tag.
//
// Text: "tsl2:" followed by the unpadded base64url encoding of 56 bytes:
//   0 network tag (4) | 4 identity address (48) | 52 checksum (4)
// The checksum is the first 4 bytes of the checksum hash of bytes 0..52.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tessal/core/address_error.hpp"
#include "tessal/core/expected.hpp"
#include "tessal/core/network_profile.hpp"

namespace tessal {

inline constexpr std::string_view kShortAddressPrefix = "tsl2:";
inline constexpr std::size_t kShortAddressTextLength = 80;
inline constexpr std::size_t kShortAddressPayloadBytes = 56;
inline constexpr std::size_t kIdentityAddressBytes = 48;
inline constexpr std::size_t kNetworkTagBytes = 4;
inline constexpr std::size_t kIdentityPublicKeyBytes = 2592;  // ML-DSA-87

using IdentityPublicKeyView = std::span<const std::uint8_t, kIdentityPublicKeyBytes>;

// domain_hash under the identity-address label of network id | public key.
struct IdentityAddress {
  std::array<std::uint8_t, kIdentityAddressBytes> bytes{};
  friend bool operator==(const IdentityAddress&, const IdentityAddress&) = default;
};

// The first 4 bytes of domain_hash under the network-tag label of the network id.
struct NetworkTag {
  std::array<std::uint8_t, kNetworkTagBytes> bytes{};
  friend bool operator==(const NetworkTag&, const NetworkTag&) = default;
};

// The parsed form of a short address.
struct ShortAddress {
  IdentityAddress address;
  NetworkTag tag;
  friend bool operator==(const ShortAddress&, const ShortAddress&) = default;
};

// Each hash fails only as HashUnavailable.
[[nodiscard]] Expected<NetworkTag, AddressError> network_tag(const NetworkProfileId& network) noexcept;
[[nodiscard]] Expected<IdentityAddress, AddressError> identity_address(const NetworkProfileId& network,
                                                                       IdentityPublicKeyView public_key) noexcept;

// The address and tag a record of this network and public key answers to.
[[nodiscard]] Expected<ShortAddress, AddressError> identity_address_and_tag(const NetworkProfileId& network,
                                                                            IdentityPublicKeyView public_key) noexcept;

// The 80-character text; HashUnavailable when the checksum cannot be computed.
[[nodiscard]] Expected<std::string, AddressError> encode_short_address(const ShortAddress& short_address);

// Checks in order: text length (80), prefix, alphabet, canonical encoding
// (zero spare bits), payload length (56), checksum. The first failure is
// returned; HashUnavailable when the checksum cannot be computed.
[[nodiscard]] Expected<ShortAddress, AddressError> parse_short_address(std::string_view text);

}  // namespace tessal
