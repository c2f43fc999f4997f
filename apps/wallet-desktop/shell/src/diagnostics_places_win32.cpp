// Windows side of where diagnostics may go: the LOCALAPPDATA variable, the
// temporary folder (GetTempPathW) and the program's own file (GetModuleFileNameW).
#include <windows.h>

#include <string>

#include "diagnostics_file.hpp"
#include "tessal/platform/utf16_text.hpp"

namespace tessal::shell {
namespace {

std::string utf8(const std::wstring& text) {
  return platform::utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

// A value that a call writes into a buffer it sizes itself: `call` answers the
// characters written, or the size needed when the buffer is too small.
template <class Call>
std::optional<std::wstring> sized_text(Call call) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (int round = 0; round < 8; ++round) {
    const DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.assign(static_cast<std::size_t>(length) + 1, L'\0');
  }
  return std::nullopt;
}

}  // namespace

DiagnosticsPlaces current_diagnostics_places() {
  DiagnosticsPlaces places;
  // A set but empty variable still counts as set.
  ::SetLastError(ERROR_SUCCESS);
  const auto local = sized_text([](wchar_t* out, DWORD size) { return ::GetEnvironmentVariableW(L"LOCALAPPDATA", out, size); });
  if (local) {
    places.local_app_data = utf8(*local);
  } else if (::GetLastError() != ERROR_ENVVAR_NOT_FOUND) {
    places.local_app_data = std::string();
  }
  const auto temporary = sized_text([](wchar_t* out, DWORD size) { return ::GetTempPathW(size, out); });
  places.temporary_folder = temporary ? std::filesystem::path(*temporary) : std::filesystem::path(L".");
  const auto executable = sized_text([](wchar_t* out, DWORD size) {
    const DWORD length = ::GetModuleFileNameW(nullptr, out, size);
    return length == size ? size + MAX_PATH : length;  // cut short: ask for more
  });
  if (executable) {
    std::filesystem::path path(*executable);
    if (path.has_parent_path()) places.executable = std::move(path);
  }
  return places;
}

}  // namespace tessal::shell
