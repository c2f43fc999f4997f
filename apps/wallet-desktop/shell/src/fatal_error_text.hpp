// The text of the fatal error box.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "diagnostics_file.hpp"

namespace tessal::shell {

inline constexpr std::string_view kFatalBoxCaption = "Tessal Wallet";
inline constexpr std::size_t kFatalReasonCharacterLimit = 2000;

// The reason cut to 2000 characters (line breaks kept), then where the
// diagnostics went or why they could not be written.
[[nodiscard]] std::string fatal_error_message(const DiagnosticsResult& result, std::string_view reason);

}  // namespace tessal::shell
