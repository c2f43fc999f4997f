// Windows side of the token line: OpenProcessToken with TOKEN_QUERY, then
// GetTokenInformation for TokenIsAppContainer, TokenElevation,
// TokenIntegrityLevel and TokenRestrictedSids, each through the size rules.
#include <windows.h>

#include "token_query.hpp"
#include "token_windows.hpp"

namespace tessal::system {
namespace windows {
namespace {

std::optional<std::vector<std::uint64_t>> query(HANDLE token, TOKEN_INFORMATION_CLASS information_class) {
  // Adapts GetTokenInformation to InformationCall. On the sizing call with a null buffer the API
  // fails but still writes the needed size, which query_information reads from `needed`.
  return token::query_information([&](void* buffer, std::uint32_t length, std::uint32_t& needed) {
    DWORD size = 0;
    const BOOL ok = ::GetTokenInformation(token, information_class, buffer, length, &size);
    needed = size;
    return ok != FALSE;
  });
}

// TokenIsAppContainer and TokenElevation both answer with a DWORD; any nonzero value reads as
// true.
std::optional<bool> flag(const std::optional<std::vector<std::uint64_t>>& answer) {
  const auto value = token::first_dword(answer);
  if (!value) return std::nullopt;
  return *value != 0;
}

}  // namespace

std::optional<std::uint32_t> integrity_rid_of_sid(void* sid) noexcept {
  if (sid == nullptr) return std::nullopt;
  const PUCHAR count = ::GetSidSubAuthorityCount(sid);
  // A count of 0 would make the index below wrap to a huge DWORD, so it answers nothing instead.
  if (count == nullptr || *count == 0) return std::nullopt;
  // For S-1-16-8192 the count is 1, so index 0 gives 8192 (0x2000), which is named medium.
  const PDWORD rid = ::GetSidSubAuthority(sid, static_cast<DWORD>(*count - 1));
  if (rid == nullptr) return std::nullopt;
  return static_cast<std::uint32_t>(*rid);
}

TokenFacts read_token_facts(void* token_handle) {
  const HANDLE token = token_handle;
  TokenFacts facts;
  facts.app_container = flag(query(token, TokenIsAppContainer));
  facts.elevated = flag(query(token, TokenElevation));  // TOKEN_ELEVATION.TokenIsElevated
  // `label` keeps the buffer alive for the whole block, and the SID pointer read below points into
  // it; the 8-byte word buffer also gives the cast its alignment.
  if (const auto label = query(token, TokenIntegrityLevel)) {
    // A TOKEN_MANDATORY_LABEL, whose first member points at the label's SID
    // inside the same buffer.
    const auto* mandatory = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(label->data());
    facts.integrity_rid = integrity_rid_of_sid(mandatory->Label.Sid);
  }
  facts.restricted_sid_count = token::first_dword(query(token, TokenRestrictedSids));  // TOKEN_GROUPS.GroupCount
  return facts;
}

}  // namespace windows

std::string token_diagnostics() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return format_token_unavailable(os_error_text(static_cast<int>(::GetLastError())));
  }
  // Each fact is copied into `facts`, so the handle can be closed before the line is formatted.
  const TokenFacts facts = windows::read_token_facts(token);
  ::CloseHandle(token);
  return format_token_line(facts);
}

}  // namespace tessal::system
