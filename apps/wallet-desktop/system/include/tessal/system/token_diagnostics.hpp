// One English line about the process token, as the diagnostics and the save
// folder choice read it. The line's format and its reading are pure functions,
// the same on every host; only the query of the token is per platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessal::system {

// The level name of an integrity RID: system, high, medium-plus, medium, low, untrusted.
[[nodiscard]] std::string_view integrity_level_name(std::uint32_t rid) noexcept;

// What a token query learned; an empty field could not be read ("unknown").
struct TokenFacts {
  std::optional<bool> app_container;
  std::optional<bool> elevated;
  std::optional<std::uint32_t> integrity_rid;
  std::optional<std::uint32_t> restricted_sid_count;
};

// "Windows token: app_container=…, elevated=…, integrity=…, restricted_sid_count=…"
[[nodiscard]] std::string format_token_line(const TokenFacts& facts);

// "Windows token diagnostics unavailable: " and the system's error text.
[[nodiscard]] std::string format_token_unavailable(std::string_view os_error_text);

// True exactly when the line holds ", integrity=low,".
[[nodiscard]] bool is_low_integrity(std::string_view token_line) noexcept;

// Reads the current process token anew. Never fails: failures fold into the line.
[[nodiscard]] std::string token_diagnostics();

// The system's text for an error code: its message, " (os error N)".
[[nodiscard]] std::string os_error_text(int code);

}  // namespace tessal::system
