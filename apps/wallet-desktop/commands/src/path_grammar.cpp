/*
 * Answers path questions for POSIX and Windows spellings from the text alone, without touching the
 * file system: whether a path is absolute, what its last normal component is, a file name's
 * extension, and a combined absolute-with-extension check. A Windows path first has its prefix
 * measured, whether a drive, UNC share, device or verbatim form, and the rest is searched backward
 * for the last component, skipping '.' and refusing '..'.
 */
#include "tessal/commands/path_grammar.hpp"

#include <cstddef>

namespace tessal::commands {
namespace {

struct WindowsPrefix {
  std::size_t length = 0;       // bytes taken by the prefix
  bool plain_disk = false;      // "C:" — rooted only when a separator follows
  bool verbatim = false;        // "\\?\…" — only backslash separates
};

// In a verbatim path only the backslash separates; elsewhere the forward slash does too.
bool is_separator(char c, bool verbatim) noexcept { return c == '\\' || (!verbatim && c == '/'); }

bool is_ascii_letter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Index just past the next run of non-separators starting at `from`.
std::size_t component_end(std::string_view path, std::size_t from, bool verbatim) noexcept {
  while (from < path.size() && !is_separator(path[from], verbatim)) ++from;
  return from;
}

// Returns the prefix's length and kind, or nothing for a path without one; for example, "C:\x"
// gives 2 as a plain disk, "\\?\C:\x" gives 6 verbatim, and "\\srv\share\x" gives 11, the end of
// the share.
std::optional<WindowsPrefix> windows_prefix(std::string_view path) noexcept {
  if (path.size() >= 4 && path.substr(0, 4) == "\\\\?\\") {
    std::string_view rest = path.substr(4);
    if (rest.size() >= 4 && (rest.substr(0, 4) == "UNC\\")) {
      std::size_t server_end = component_end(path, 8, true);
      std::size_t share_end = server_end < path.size() ? component_end(path, server_end + 1, true) : server_end;
      return WindowsPrefix{share_end, false, true};
    }
    // A verbatim drive such as \\?\C: takes exactly six bytes.
    if (rest.size() >= 2 && is_ascii_letter(rest[0]) && rest[1] == ':') return WindowsPrefix{6, false, true};
    // Any other verbatim form takes its first component as the prefix.
    return WindowsPrefix{component_end(path, 4, true), false, true};
  }
  if (path.size() >= 2 && is_separator(path[0], false) && is_separator(path[1], false)) {
    if (path.size() >= 4 && path[2] == '.' && is_separator(path[3], false)) {
      return WindowsPrefix{component_end(path, 4, false), false, false};  // device namespace \\.\name
    }
    std::size_t server_end = component_end(path, 2, false);
    if (server_end == 2) return std::nullopt;  // "\\" alone names no server
    std::size_t share_end = server_end < path.size() ? component_end(path, server_end + 1, false) : server_end;
    return WindowsPrefix{share_end, false, false};
  }
  // A drive letter alone is a two-byte prefix; whether the path is rooted is decided by the caller
  // from the next byte.
  if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') return WindowsPrefix{2, true, false};
  return std::nullopt;
}

// Walks back over trailing separators, skips '.' components and gives up on '..' or when nothing
// is left; for example, "a\b\.\" yields "b" and "a\.." yields nothing.
std::optional<std::string_view> last_normal_component(std::string_view rest, bool verbatim) noexcept {
  std::size_t end = rest.size();
  while (true) {
    while (end > 0 && is_separator(rest[end - 1], verbatim)) --end;
    if (end == 0) return std::nullopt;
    std::size_t start = end;
    while (start > 0 && !is_separator(rest[start - 1], verbatim)) --start;
    const std::string_view component = rest.substr(start, end - start);
    if (component == "..") return std::nullopt;
    if (component != ".") return component;
    end = start;
  }
}

}  // namespace

bool is_absolute_path(std::string_view path, PathGrammar grammar) noexcept {
  // On POSIX a path is absolute exactly when it starts with a slash, so an empty path counts as
  // relative.
  if (grammar == PathGrammar::Posix) return !path.empty() && path[0] == '/';
  const auto prefix = windows_prefix(path);
  if (!prefix) return false;
  if (!prefix->plain_disk) return true;
  // Verbatim, UNC and device prefixes always count as rooted; a drive is rooted only when a
  // separator follows, so "C:\x" is absolute while "C:x" and "C:" are not.
  return path.size() > 2 && is_separator(path[2], false);
}

// POSIX uses the same backward walk with only '/' as the separator, so "/a/b/." gives "b" and "/"
// gives nothing.
std::optional<std::string_view> final_component(std::string_view path, PathGrammar grammar) noexcept {
  if (grammar == PathGrammar::Posix) {
    std::size_t end = path.size();
    while (true) {
      while (end > 0 && path[end - 1] == '/') --end;
      if (end == 0) return std::nullopt;
      std::size_t start = end;
      while (start > 0 && path[start - 1] != '/') --start;
      const std::string_view component = path.substr(start, end - start);
      if (component == "..") return std::nullopt;
      if (component != ".") return component;
      end = start;
    }
  }
  const auto prefix = windows_prefix(path);
  // Skipping the prefix first means a drive or share on its own has no final component.
  const std::size_t skip = prefix ? prefix->length : 0;
  return last_normal_component(path.substr(skip), prefix && prefix->verbatim);
}

std::optional<std::string_view> file_extension(std::string_view file_name) noexcept {
  const std::size_t dot = file_name.rfind('.');
  // A leading dot, as in ".hidden", is not an extension, and a trailing dot gives an empty one;
  // "w.tar.gz" gives "gz".
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return file_name.substr(dot + 1);
}

// Only the found extension is lowered, ASCII letters only, so `extension` must already be
// lowercase; for example, "/w/x.DAT" matches "dat" but never "DAT".
bool is_absolute_with_extension(std::string_view path, std::string_view extension, PathGrammar grammar) noexcept {
  if (!is_absolute_path(path, grammar)) return false;
  const auto name = final_component(path, grammar);
  if (!name) return false;
  const auto found = file_extension(*name);
  if (!found || found->size() != extension.size()) return false;
  for (std::size_t i = 0; i < extension.size(); ++i) {
    char c = (*found)[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != extension[i]) return false;
  }
  return true;
}

}  // namespace tessal::commands
