// Windows side of the io error: Win32 codes, their kinds, FormatMessageW texts.
#include <windows.h>

#include <string>

#include "tessal/platform/io_error.hpp"
#include "tessal/platform/utf16_text.hpp"

namespace tessal::platform {
namespace {

// The system's message for `code` in the user's language, without the line
// break FormatMessageW ends it with.
std::string system_message(std::int32_t code) {
  wchar_t buffer[1024] = {};
  // Returns the count of characters written, without the terminating zero. Zero means the system
  // has no text for this code or the text did not fit the buffer.
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(code), 0, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
  if (length == 0) return "Unknown error";
  std::u16string_view text(reinterpret_cast<const char16_t*>(buffer), length);
  // Trims only trailing CR, LF and spaces, so a message ending in a full stop, CR and LF keeps
  // everything up to the full stop.
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) {
    text.remove_suffix(1);
  }
  return utf16_to_utf8(text);
}

}  // namespace

// Every unlisted code, a sharing violation included, maps to Other. Callers needing a finer case
// compare os_code directly, as file_existence does.
IoErrorKind io_error_kind_from_os_code(std::int32_t code) noexcept {
  switch (code) {
    case ERROR_ACCESS_DENIED:  // 5
    case WSAEACCES:            // 10013
      return IoErrorKind::PermissionDenied;
    case ERROR_FILE_EXISTS:     // 80
    case ERROR_ALREADY_EXISTS:  // 183
      return IoErrorKind::AlreadyExists;
    case ERROR_FILE_NOT_FOUND:  // 2
    case ERROR_PATH_NOT_FOUND:  // 3
    case ERROR_INVALID_DRIVE:   // 15
    case ERROR_BAD_NETPATH:     // 53
    case ERROR_BAD_NET_NAME:    // 67
      return IoErrorKind::NotFound;
    default:
      return IoErrorKind::Other;
  }
}

IoError io_error_from_os_code(std::int32_t code) noexcept {
  return IoError{io_error_kind_from_os_code(code), code, {}};
}

std::string render_io_error(const IoError& error) {
  // An error without an OS code renders as its description alone. Otherwise the code follows the
  // system text: code 5 gives the message followed by " (os error 5)".
  if (!error.os_code) return std::string(error.description);
  return system_message(*error.os_code) + " (os error " + std::to_string(*error.os_code) + ")";
}

}  // namespace tessal::platform
