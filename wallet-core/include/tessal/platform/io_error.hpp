// Errors of the platform's file layer. Each keeps a kind, so callers can
// choose their own texts, and the operating system's code when there is one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessal::platform {

enum class IoErrorKind : std::uint8_t {
  NotFound,
  PermissionDenied,
  AlreadyExists,
  Other,
};

struct IoError {
  IoErrorKind kind = IoErrorKind::Other;
  // The operating system's error code (errno here, the Win32 code on Windows).
  std::optional<std::int32_t> os_code;
  // Text of an error the platform layer raises itself (no os_code); a literal.
  std::string_view description;

  friend bool operator==(const IoError&, const IoError&) = default;
};

// The kind of an operating-system error code on this platform.
[[nodiscard]] IoErrorKind io_error_kind_from_os_code(std::int32_t code) noexcept;

[[nodiscard]] IoError io_error_from_os_code(std::int32_t code) noexcept;

// An error found by the platform layer itself, such as a file that is not a
// regular file; `description` must outlive the error (a string literal).
[[nodiscard]] constexpr IoError io_error_without_code(IoErrorKind kind, std::string_view description) noexcept {
  return IoError{kind, std::nullopt, description};
}

// The system's message followed by " (os error N)", or the description of an
// error without a code.
[[nodiscard]] std::string render_io_error(const IoError& error);

}  // namespace tessal::platform
