// Arbitrary bytes as an address-record file. Whatever parses must serialize
// back to the same bytes, and is then checked twice: against the short
// address of its own network and key with the widest window, which reaches
// the signature check, and against a fixed mainnet address.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include "tessal/core/address_record.hpp"

namespace {

using tessal::AddressError;

const tessal::ShortAddress& fixed_mainnet_address() {
  static const tessal::ShortAddress address = [] {
    std::array<std::uint8_t, tessal::kIdentityPublicKeyBytes> key{};
    return tessal::identity_address_and_tag(tessal::NetworkProfileId::mainnet(), key).value();
  }();
  return address;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tessal::ByteView bytes(data, size);
  const auto record = tessal::parse_address_record(bytes);
  if (!record) return 0;
  const auto serialized = tessal::serialize_address_record(*record);
  if (!std::equal(serialized.begin(), serialized.end(), bytes.begin(), bytes.end())) std::abort();

  const tessal::ShortAddress own = tessal::identity_address_and_tag(record->network, record->public_key).value();
  const auto checked = tessal::check_address_record(*record, own, record->network, 0,
                                                    std::numeric_limits<std::uint64_t>::max(), std::nullopt);
  if (checked) {
    // An accepted record is refused once its own sequence is known.
    const auto again = tessal::check_address_record(*record, own, record->network, 0,
                                                    std::numeric_limits<std::uint64_t>::max(), record->sequence);
    if (again || again.error().kind != AddressError::Kind::SequenceNotNewer) std::abort();
  } else if (checked.error().kind != AddressError::Kind::Expired &&
             checked.error().kind != AddressError::Kind::InvalidSignature) {
    std::abort();
  }

  const auto fixed = tessal::check_address_record(*record, fixed_mainnet_address(),
                                                  tessal::NetworkProfileId::mainnet(), 1'700'000'000,
                                                  1'702'592'000, 5);
  (void)fixed;
  return 0;
}
