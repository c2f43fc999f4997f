#include <cerrno>
#include <cstring>

#include "tessal/platform/io_error.hpp"

namespace tessal::platform {
namespace {

// strerror_r in its GNU form (the default with g++) returns the text, which
// may or may not be the buffer it was given.
[[maybe_unused]] const char* system_message(char* (*)(int, char*, std::size_t), int code, char* buffer,
                                            std::size_t size) {
  return ::strerror_r(code, buffer, size);
}

// The XSI form returns 0 and fills the buffer.
[[maybe_unused]] const char* system_message(int (*)(int, char*, std::size_t), int code, char* buffer,
                                            std::size_t size) {
  if (::strerror_r(code, buffer, size) != 0) return "Unknown error";
  return buffer;
}

}  // namespace

IoErrorKind io_error_kind_from_os_code(std::int32_t code) noexcept {
  switch (code) {
    case EACCES:
    case EPERM:
    case EROFS:
      return IoErrorKind::PermissionDenied;
    case EEXIST:
      return IoErrorKind::AlreadyExists;
    case ENOENT:
    case ENOTDIR:
      return IoErrorKind::NotFound;
    default:
      return IoErrorKind::Other;
  }
}

IoError io_error_from_os_code(std::int32_t code) noexcept {
  return IoError{io_error_kind_from_os_code(code), code, {}};
}

std::string render_io_error(const IoError& error) {
  if (!error.os_code) return std::string(error.description);
  char buffer[256] = {};
  std::string text = system_message(&::strerror_r, *error.os_code, buffer, sizeof buffer);
  text += " (os error ";
  text += std::to_string(*error.os_code);
  text += ')';
  return text;
}

}  // namespace tessal::platform
