// Process tokens and integrity levels are a Windows facility: here the line
// always takes its "unavailable" form, with a true reason.
#include <cerrno>

#include "tessal/system/token_diagnostics.hpp"

namespace tessal::system {

std::string token_diagnostics() { return format_token_unavailable(os_error_text(ENOTSUP)); }

}  // namespace tessal::system
