// UTF-8 <-> UTF-16 for the Windows side of the platform layer (paths and
// system texts are UTF-16 there). Neither direction fails: each unpaired
// surrogate, and each maximal ill-formed UTF-8 subpart, becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace tessal::platform {

[[nodiscard]] std::u16string utf8_to_utf16(std::string_view text);

[[nodiscard]] std::string utf16_to_utf8(std::u16string_view text);

}  // namespace tessal::platform
