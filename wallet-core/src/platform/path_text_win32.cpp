#include "tessal/platform/path_text.hpp"

#include "tessal/platform/utf16_text.hpp"

namespace tessal::platform {

// A Windows path is UTF-16 that may hold unpaired surrogates: each one is
// shown as U+FFFD.
std::string path_display_text(const std::filesystem::path& path) {
  const std::wstring& native = path.native();
  return utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(native.data()), native.size()));
}

}  // namespace tessal::platform
