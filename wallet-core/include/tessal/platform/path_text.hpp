// Paths shown to people: the path as text, with every part that is not valid
// Unicode replaced by U+FFFD.
#pragma once

#include <filesystem>
#include <string>

namespace tessal::platform {

// UTF-8 text of `path`. Here a path is a byte string: each maximal ill-formed
// UTF-8 subsequence becomes one U+FFFD (the Unicode "substitution of maximal
// subparts" practice).
[[nodiscard]] std::string path_display_text(const std::filesystem::path& path);

}  // namespace tessal::platform
