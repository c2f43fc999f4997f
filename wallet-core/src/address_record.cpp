/*
 * Lays out an address record as one fixed-size byte array: a magic prefix, a big-endian version,
 * the network id, sequence and expiry as big-endian 64-bit values, the ML-DSA-87 public key, the
 * encapsulation key and the signature. Serialization writes every field at a fixed offset. Parsing
 * checks only length, magic and version before copying the fields back. The signing input is a
 * label followed by every serialized byte before the signature. check_address_record judges a
 * parsed record against a short address, a network, an expiry window and an optional last-seen
 * sequence, verifying the signature last; verify_address_record chains parse and check.
 */
#include "tessal/core/address_record.hpp"

#include <algorithm>

#include "tessal/core/constant_time.hpp"
#include "tessal/core/labels.hpp"
#include "tessal/pq/ml_dsa.hpp"

namespace tessal {
namespace {

// Offsets fixed by the format: the version is 2 bytes at 4, and sequence and expiry are 8 bytes
// each at 38 and 46, so the public key starts at 54 and the encapsulation key at 54 + 2592 = 2646.
constexpr std::size_t kVersionOffset = 4;
constexpr std::size_t kNetworkOffset = 6;
constexpr std::size_t kSequenceOffset = 38;
constexpr std::size_t kExpiryOffset = 46;
constexpr std::size_t kPublicKeyOffset = 54;
constexpr std::size_t kEncapsulationKeyOffset = kPublicKeyOffset + kIdentityPublicKeyBytes;
constexpr std::size_t kSignatureOffset = kEncapsulationKeyOffset + kEncapsulationKeyBytes;

// These asserts tie the layout to the header's sizes, so any change that leaves a gap or an
// overlap fails to compile: the signature must start where the signed part ends, and the signing
// buffer must be exactly the label plus that part.
static_assert(kEncapsulationKeyOffset == 2646);
static_assert(kSignatureOffset == kAddressRecordSignedBytes);
static_assert(labels::kAddressRecordSigning.size() + kAddressRecordSignedBytes == kAddressRecordSigningBytes);
static_assert(pq::kMlDsa87PublicKeyBytes == kIdentityPublicKeyBytes);
static_assert(pq::kMlDsa87SignatureBytes == kRecordSignatureBytes);

}  // namespace

// The version written is always kAddressRecordVersion; the record itself carries no version field.
SerializedAddressRecord serialize_address_record(const AddressRecord& record) {
  SerializedAddressRecord bytes{};
  std::copy(kAddressRecordMagic.begin(), kAddressRecordMagic.end(), bytes.begin());
  store_be16(bytes.data() + kVersionOffset, kAddressRecordVersion);
  std::copy(record.network.bytes.begin(), record.network.bytes.end(), bytes.begin() + kNetworkOffset);
  store_be64(bytes.data() + kSequenceOffset, record.sequence);
  store_be64(bytes.data() + kExpiryOffset, record.expiry);
  std::copy(record.public_key.begin(), record.public_key.end(), bytes.begin() + kPublicKeyOffset);
  std::copy(record.encapsulation_key.begin(), record.encapsulation_key.end(), bytes.begin() + kEncapsulationKeyOffset);
  std::copy(record.signature.begin(), record.signature.end(), bytes.begin() + kSignatureOffset);
  return bytes;
}

// The signing input is built from the serialized record, cut before the signature, so the
// signature never covers itself.
AddressRecordSigningBytes address_record_signing_bytes(const AddressRecord& record) {
  const SerializedAddressRecord serialized = serialize_address_record(record);
  AddressRecordSigningBytes signing{};
  const auto after_label = std::copy(labels::kAddressRecordSigning.begin(), labels::kAddressRecordSigning.end(),
                                     signing.begin());
  std::copy_n(serialized.begin(), kAddressRecordSignedBytes, after_label);
  return signing;
}

Expected<AddressRecord, AddressError> parse_address_record(ByteView bytes) {
  using Kind = AddressError::Kind;
  // Length is checked first, so every fixed-offset read below stays inside `bytes`.
  if (bytes.size() != kAddressRecordBytes) return fail(AddressError::invalid_length(kAddressRecordBytes, bytes.size()));
  if (!std::equal(kAddressRecordMagic.begin(), kAddressRecordMagic.end(), bytes.begin())) {
    return fail(AddressError::of(Kind::InvalidMagic));
  }
  const std::uint16_t version = load_be16(bytes.data() + kVersionOffset);
  if (version != kAddressRecordVersion) return fail(AddressError::unsupported_version(version));

  // Network, expiry, keys and signature are copied unjudged; a parsed record is not yet trusted
  // until check_address_record accepts it.
  AddressRecord record;
  std::copy_n(bytes.begin() + kNetworkOffset, record.network.bytes.size(), record.network.bytes.begin());
  record.sequence = load_be64(bytes.data() + kSequenceOffset);
  record.expiry = load_be64(bytes.data() + kExpiryOffset);
  std::copy_n(bytes.begin() + kPublicKeyOffset, kIdentityPublicKeyBytes, record.public_key.begin());
  std::copy_n(bytes.begin() + kEncapsulationKeyOffset, kEncapsulationKeyBytes, record.encapsulation_key.begin());
  std::copy_n(bytes.begin() + kSignatureOffset, kRecordSignatureBytes, record.signature.begin());
  return record;
}

Expected<bool, AddressError> short_address_matches(const ShortAddress& short_address,
                                                   const AddressRecord& record) noexcept {
  // A tag mismatch returns false before the costlier address derivation runs; errors from deriving
  // the tag or the address are passed on.
  const auto tag = network_tag(record.network);
  if (!tag) return fail(tag.error());
  if (!ct::equal(tag->bytes, short_address.tag.bytes)) return false;
  const auto address = identity_address(record.network, record.public_key);
  if (!address) return fail(address.error());
  return ct::equal(address->bytes, short_address.address.bytes);
}

Expected<AddressRecord, AddressError> check_address_record(AddressRecord record, const ShortAddress& short_address,
                                                           const NetworkProfileId& expected_network,
                                                           std::uint64_t window_low, std::uint64_t window_high,
                                                           std::optional<std::uint64_t> known_sequence) {
  using Kind = AddressError::Kind;
  // The cheap field checks all run before the expensive signature verification.
  if (record.network != expected_network) return fail(AddressError::of(Kind::WrongNetwork));
  const auto matches = short_address_matches(short_address, record);
  if (!matches) return fail(matches.error());
  if (!*matches) return fail(AddressError::of(Kind::AddressMismatch));
  // Sequences must strictly increase: a record equal to the known sequence is refused.
  if (known_sequence && record.sequence <= *known_sequence) return fail(AddressError::of(Kind::SequenceNotNewer));
  // Expiry must satisfy window_low < expiry <= window_high; with a window of 100 and 200, 100 is
  // Expired, 200 passes and 201 is ExpiryTooFar.
  if (record.expiry <= window_low) return fail(AddressError::of(Kind::Expired));
  if (record.expiry > window_high) return fail(AddressError::of(Kind::ExpiryTooFar));

  // A public key that does not parse counts as a failed verification.
  const auto public_key = pq::MlDsa87PublicKey::parse(record.public_key);
  if (!public_key) return fail(AddressError::of(Kind::InvalidSignature));
  // The signing bytes are rebuilt from the record's own fields, so any altered field changes what
  // is verified.
  const AddressRecordSigningBytes signing = address_record_signing_bytes(record);
  if (!public_key->verify(signing, record.signature)) return fail(AddressError::of(Kind::InvalidSignature));
  return record;
}

Expected<AddressRecord, AddressError> verify_address_record(ByteView bytes, const ShortAddress& short_address,
                                                            const NetworkProfileId& expected_network,
                                                            std::uint64_t window_low, std::uint64_t window_high,
                                                            std::optional<std::uint64_t> known_sequence) {
  auto record = parse_address_record(bytes);
  if (!record) return fail(record.error());
  return check_address_record(std::move(*record), short_address, expected_network, window_low, window_high,
                              known_sequence);
}

// Any error here comes only from encode_short_address.
Expected<std::string, AddressError> receive_identity_short_address(const ReceiveIdentity& identity) {
  return encode_short_address(ShortAddress{identity.address, identity.tag});
}

}  // namespace tessal
