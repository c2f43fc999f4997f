// Windows side of the user's folders: SHGetKnownFolderPath for the roaming
// and the local application-data folders, CreateDirectoryW for new folders.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "folders_windows.hpp"
#include "tessal/config/app_identity.hpp"
#include "tessal/system/folders.hpp"
#include "tessal/system/token_diagnostics.hpp"

namespace tessal::system {
namespace {

constexpr std::string_view kUnresolvedProfileText = "Could not resolve the Windows user profile";

// A known folder's path, or the HRESULT of the failure.
Expected<std::filesystem::path, HRESULT> known_folder(REFKNOWNFOLDERID id) {
  PWSTR folder = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &folder);
  if (FAILED(result)) {
    ::CoTaskMemFree(folder);
    return fail(result);
  }
  std::filesystem::path path(folder);
  ::CoTaskMemFree(folder);
  return path;
}

std::filesystem::path identifier() {
  return std::filesystem::path(std::wstring(config::kApplicationIdentifier.begin(),
                                            config::kApplicationIdentifier.end()));  // ASCII
}

// The folder above `path`; nothing for a bare prefix or root (C:\, \\server\share\).
std::optional<std::filesystem::path> parent_of(const std::filesystem::path& path) {
  if (!path.has_relative_path()) return std::nullopt;
  return path.parent_path();
}

}  // namespace

namespace windows {

Expected<std::filesystem::path, std::string> local_low_from_local_app_data(
    const std::filesystem::path& local_app_data) {
  std::filesystem::path folder = local_app_data / identifier();
  for (int up = 0; up < 2; ++up) {
    auto parent = parent_of(folder);
    if (!parent) return fail(std::string(kUnresolvedProfileText));
    folder = std::move(*parent);
  }
  return folder / L"LocalLow" / L"Tessal" / L"Wallet";
}

}  // namespace windows

std::optional<std::filesystem::path> user_data_root() {
  auto roaming = known_folder(FOLDERID_RoamingAppData);
  if (!roaming) return std::nullopt;
  return *roaming;
}

std::optional<std::filesystem::path> application_data_directory() {
  auto root = user_data_root();
  if (!root) return std::nullopt;
  return *root / identifier();
}

// New folders take the access rules their parent passes on, which inside the
// user's profile admit only that user (and the system).
std::optional<std::string> create_private_directories(const std::filesystem::path& folder) {
  std::filesystem::path partial = folder.root_path();
  for (const auto& component : folder.relative_path()) {
    if (component.empty()) continue;  // a trailing separator
    partial /= component;
    if (::CreateDirectoryW(partial.c_str(), nullptr)) continue;
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) {
      // An existing folder is fine (a drive's root answers access denied);
      // an existing file is not.
      const DWORD attributes = ::GetFileAttributesW(partial.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
      if (attributes != INVALID_FILE_ATTRIBUTES) return os_error_text(ERROR_DIRECTORY);
    }
    return os_error_text(static_cast<int>(error));
  }
  return std::nullopt;
}

Expected<std::filesystem::path, std::string> local_low_data_directory() {
  auto local = known_folder(FOLDERID_LocalAppData);
  if (!local) return fail(os_error_text(static_cast<int>(local.error())));
  return windows::local_low_from_local_app_data(*local);
}

}  // namespace tessal::system
