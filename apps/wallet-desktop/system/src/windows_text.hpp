// Windows only: UTF-16 wide text to and from UTF-8, an unpaired surrogate
// shown as U+FFFD.
#pragma once

#include <string>
#include <string_view>

#include "tessal/platform/utf16_text.hpp"

namespace tessal::system::windows {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide text is UTF-16");

inline std::string to_utf8(std::wstring_view text) {
  return platform::utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

inline std::wstring to_wide(std::string_view text) {
  const std::u16string wide = platform::utf8_to_utf16(text);
  return std::wstring(reinterpret_cast<const wchar_t*>(wide.data()), wide.size());
}

}  // namespace tessal::system::windows
