// Arbitrary bytes as a typed short address. Whatever parses must encode back
// to exactly the same 80 characters: there is one text per address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tessal/core/short_address.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = tessal::parse_short_address(text);
  if (!parsed) {
    if (size != tessal::kShortAddressTextLength &&
        parsed.error().kind != tessal::AddressError::Kind::InvalidTextLength) {
      std::abort();
    }
    return 0;
  }
  const auto encoded = tessal::encode_short_address(*parsed);
  if (!encoded || *encoded != text) std::abort();
  return 0;
}
