/*
 * Finds the user's folders from the environment on POSIX hosts and creates new folders one level
 * at a time with mkdir.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "tessal/config/app_identity.hpp"
#include "tessal/system/folders.hpp"
#include "tessal/system/token_diagnostics.hpp"

namespace tessal::system {

std::optional<std::filesystem::path> user_data_root() {
  // Only an absolute value counts: an empty or relative XDG_DATA_HOME falls through to HOME.
  if (const char* data_home = std::getenv("XDG_DATA_HOME"); data_home && data_home[0] == '/') {
    return std::filesystem::path(data_home);
  }
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    return std::filesystem::path(home) / ".local" / "share";
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> application_data_directory() {
  auto root = user_data_root();
  if (!root) return std::nullopt;
  return *root / config::kApplicationIdentifier;
}

std::optional<std::string> create_private_directories(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const auto& component : folder) {
    partial /= component;
    // For /a/b the components are "/", "a", "b". The root is skipped, and so is the empty last
    // component that a trailing separator yields.
    if (component == partial.root_path() || component.empty()) continue;
    if (::mkdir(partial.c_str(), 0700) == 0) continue;
    const int error = errno;
    struct stat status {};
    // EEXIST on a directory, or on a symbolic link to one (stat follows links), is fine; EEXIST on
    // anything else reports ENOTDIR.
    if (error == EEXIST && ::stat(partial.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) continue;
    return os_error_text(error == EEXIST ? ENOTDIR : error);
  }
  return std::nullopt;
}

Expected<std::filesystem::path, std::string> local_low_data_directory() {
  const auto root = user_data_root();
  if (!root) return fail(std::string("Could not resolve the Windows user profile"));
  return *root / "Tessal" / "Wallet";
}

}  // namespace tessal::system
