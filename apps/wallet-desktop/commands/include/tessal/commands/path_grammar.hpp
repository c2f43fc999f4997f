// The two path grammars the path rules understand: POSIX (the host here) and
// Windows (drive letters, UNC shares, device and verbatim prefixes, both
// separators). Pure functions, tested on every host.
#pragma once

#include <optional>
#include <string_view>

namespace tessal::commands {

enum class PathGrammar { Posix, Windows };

// The grammar of the system the program runs on.
inline constexpr PathGrammar kHostPathGrammar =
#if defined(_WIN32)
    PathGrammar::Windows;
#else
    PathGrammar::Posix;
#endif

// Absolute: on POSIX, begins with "/". On Windows, begins with a prefix that
// carries its own root, or with a drive letter, a colon and a separator.
[[nodiscard]] bool is_absolute_path(std::string_view path, PathGrammar grammar) noexcept;

// The last normal component: trailing separators and "." components are
// ignored; nothing when the path ends in ".." or is a bare prefix or root.
[[nodiscard]] std::optional<std::string_view> final_component(std::string_view path, PathGrammar grammar) noexcept;

// The text after the last dot of a file name; nothing when there is no dot or
// the only dot is the first character.
[[nodiscard]] std::optional<std::string_view> file_extension(std::string_view file_name) noexcept;

// Absolute, and its final component's extension equals `extension` (four
// lower-case letters) with ASCII letters compared without regard to case.
[[nodiscard]] bool is_absolute_with_extension(std::string_view path, std::string_view extension,
                                              PathGrammar grammar) noexcept;

}  // namespace tessal::commands
