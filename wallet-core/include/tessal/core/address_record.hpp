// Signed address records: the 8841 bytes that bind an address's ML-DSA-87
// public key and its ML-KEM-1024 encapsulation key to one network, with a
// sequence number and an expiry time, signed with the identity key.
//
// Layout (version 1), all integers big-endian:
//   0 magic "TSLR" | 4 version (1) | 6 network id (32) | 38 sequence (8)
//   46 expiry, Unix seconds (8) | 54 ML-DSA-87 public key (2592)
//   2646 ML-KEM-1024 encapsulation key (1568) | 4214 ML-DSA-87 signature (4627)
// The signature covers the record-signing label followed by bytes 0..4214.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tessal/core/address_error.hpp"
#include "tessal/core/bytes.hpp"
#include "tessal/core/expected.hpp"
#include "tessal/core/network_profile.hpp"
#include "tessal/core/short_address.hpp"

namespace tessal {

inline constexpr std::string_view kAddressRecordMagic = "TSLR";
inline constexpr std::uint16_t kAddressRecordVersion = 1;
inline constexpr std::size_t kEncapsulationKeyBytes = 1568;  // ML-KEM-1024
inline constexpr std::size_t kRecordSignatureBytes = 4627;   // ML-DSA-87
inline constexpr std::size_t kAddressRecordSignedBytes = 4214;
inline constexpr std::size_t kAddressRecordBytes = kAddressRecordSignedBytes + kRecordSignatureBytes;
inline constexpr std::size_t kAddressRecordSigningBytes = 32 + kAddressRecordSignedBytes;

static_assert(kAddressRecordBytes == 8841);
static_assert(kAddressRecordSigningBytes == 4246);

using EncapsulationKeyView = std::span<const std::uint8_t, kEncapsulationKeyBytes>;
using SerializedAddressRecord = std::array<std::uint8_t, kAddressRecordBytes>;
using AddressRecordSigningBytes = std::array<std::uint8_t, kAddressRecordSigningBytes>;

// A record in memory; magic and version are not kept.
struct AddressRecord {
  NetworkProfileId network;
  std::uint64_t sequence = 0;
  std::uint64_t expiry = 0;
  std::array<std::uint8_t, kIdentityPublicKeyBytes> public_key{};
  std::array<std::uint8_t, kEncapsulationKeyBytes> encapsulation_key{};
  std::array<std::uint8_t, kRecordSignatureBytes> signature{};
};

// A derived receive address: its identity address and network tag, which are
// those of the record's network and public key, and the signed record.
struct ReceiveIdentity {
  IdentityAddress address;
  NetworkTag tag;
  SerializedAddressRecord record{};
};

[[nodiscard]] SerializedAddressRecord serialize_address_record(const AddressRecord& record);

// The record-signing label followed by the serialized record's bytes 0..4214.
[[nodiscard]] AddressRecordSigningBytes address_record_signing_bytes(const AddressRecord& record);

// Checks the length (8841), the magic and the version, then copies the fields.
[[nodiscard]] Expected<AddressRecord, AddressError> parse_address_record(ByteView bytes);

// True when the record's network and public key give exactly this tag and
// address; HashUnavailable when a hash cannot be computed.
[[nodiscard]] Expected<bool, AddressError> short_address_matches(const ShortAddress& short_address,
                                                                 const AddressRecord& record) noexcept;

// Checks in order: network, address, sequence newer than `known_sequence`,
// window_low < expiry <= window_high, signature. The first failure is returned
// (HashUnavailable when the address test cannot hash).
[[nodiscard]] Expected<AddressRecord, AddressError> check_address_record(AddressRecord record,
                                                                         const ShortAddress& short_address,
                                                                         const NetworkProfileId& expected_network,
                                                                         std::uint64_t window_low,
                                                                         std::uint64_t window_high,
                                                                         std::optional<std::uint64_t> known_sequence);

// parse_address_record, then check_address_record.
[[nodiscard]] Expected<AddressRecord, AddressError> verify_address_record(ByteView bytes,
                                                                          const ShortAddress& short_address,
                                                                          const NetworkProfileId& expected_network,
                                                                          std::uint64_t window_low,
                                                                          std::uint64_t window_high,
                                                                          std::optional<std::uint64_t> known_sequence);

// The 80-character text of a derived address.
[[nodiscard]] Expected<std::string, AddressError> receive_identity_short_address(const ReceiveIdentity& identity);

}  // namespace tessal
