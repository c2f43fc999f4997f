// Windows only: the pieces of the token query, open to tests.
#pragma once

#include <cstdint>
#include <optional>

#include "tessal/system/token_diagnostics.hpp"

namespace tessal::system::windows {

// The last sub-authority (the RID) of a SID; nothing for a null SID, a SID
// without sub-authorities, or a failed lookup.
[[nodiscard]] std::optional<std::uint32_t> integrity_rid_of_sid(void* sid) noexcept;

// The four facts of an open token handle (opened with TOKEN_QUERY); a class
// that cannot be read leaves its fact empty.
[[nodiscard]] TokenFacts read_token_facts(void* token);

}  // namespace tessal::system::windows
