// The system's text for a Win32 error code (or an HRESULT), in the user's language.
#include <windows.h>

#include <string>

#include "tessal/system/token_diagnostics.hpp"
#include "windows_text.hpp"

namespace tessal::system {

std::string os_error_text(int code) {
  wchar_t buffer[1024] = {};
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(code),
                       0, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
  std::wstring_view message(buffer, length);
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
    message.remove_suffix(1);
  }
  std::string text = message.empty() ? std::string("Unknown error") : windows::to_utf8(message);
  return text + " (os error " + std::to_string(code) + ")";
}

}  // namespace tessal::system
