/*
 * Builds the mainnet profile identifier from the characters of kNetworkProfileName and renders any
 * identifier as lowercase hex, two digits per byte.
 */
#include "tessal/core/network_profile.hpp"

namespace tessal {

NetworkProfileId NetworkProfileId::mainnet() noexcept {
  NetworkProfileId id;
  for (std::size_t i = 0; i < kNetworkProfileName.size(); ++i) {
    id.bytes[i] = static_cast<std::uint8_t>(kNetworkProfileName[i]);
  }
  return id;  // the last byte stays zero
}

std::string NetworkProfileId::to_hex() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    // High nibble first, so byte 0x3a gives "3a".
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0f]);
  }
  return hex;
}

}  // namespace tessal
