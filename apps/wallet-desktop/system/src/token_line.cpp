/*
 * Turns TokenFacts into the one-line text and reads that text back. A missing fact prints as
 * "unknown", so the line always keeps the same four fields whatever could be read.
 */
#include "tessal/system/token_diagnostics.hpp"

namespace tessal::system {
namespace {

std::string flag_text(const std::optional<bool>& flag) {
  if (!flag) return "unknown";
  return *flag ? "true" : "false";
}

}  // namespace

std::string_view integrity_level_name(std::uint32_t rid) noexcept {
  // The thresholds run from the top: 0x2010 is below 0x2100 but at least 0x2000, so it is medium;
  // 0x0FFF falls through to untrusted.
  if (rid >= 0x4000) return "system";
  if (rid >= 0x3000) return "high";
  if (rid >= 0x2100) return "medium-plus";
  if (rid >= 0x2000) return "medium";
  if (rid >= 0x1000) return "low";
  return "untrusted";
}

std::string format_token_line(const TokenFacts& facts) {
  std::string line = "Windows token: app_container=" + flag_text(facts.app_container);
  line += ", elevated=" + flag_text(facts.elevated);
  line += ", integrity=";
  line += facts.integrity_rid ? std::string(integrity_level_name(*facts.integrity_rid)) : "unknown";
  line += ", restricted_sid_count=";
  line += facts.restricted_sid_count ? std::to_string(*facts.restricted_sid_count) : "unknown";
  return line;
}

std::string format_token_unavailable(std::string_view os_error_text) {
  return "Windows token diagnostics unavailable: " + std::string(os_error_text);
}

bool is_low_integrity(std::string_view token_line) noexcept {
  // In a full line the integrity field is never last, so its trailing comma is always present.
  return token_line.find(", integrity=low,") != std::string_view::npos;
}

}  // namespace tessal::system
