/*
 * Builds URLs of the application's own scheme and host, and checks whether a URI belongs to that
 * origin.
 */
#include "app_origin.hpp"

namespace tessal::shell {
namespace {

bool equal_ignoring_ascii_case(std::string_view left, std::string_view right) noexcept {
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    char l = left[i];
    if (l >= 'A' && l <= 'Z') l = static_cast<char>(l - 'A' + 'a');
    // Only the left side is lowered, so the right must already be lower case, as kAppScheme and
    // kAppHost are.
    if (l != right[i]) return false;
  }
  return true;
}

}  // namespace

std::string app_url(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return std::string(kAppScheme) + "://" + std::string(kAppHost) + "/" + std::string(path);
}

bool is_app_origin(std::string_view uri) noexcept {
  const auto colon = uri.find("://");
  if (colon == std::string_view::npos || !equal_ignoring_ascii_case(uri.substr(0, colon), kAppScheme)) return false;
  std::string_view rest = uri.substr(colon + 3);
  const auto end = rest.find_first_of("/?#");
  const std::string_view authority = rest.substr(0, end);
  return equal_ignoring_ascii_case(authority, kAppHost);
}

}  // namespace tessal::shell
