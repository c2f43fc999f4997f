// The fatal error box: a modal message naming the reason and where the
// diagnostics went. Shown on the main loop; a worker thread waits until it
// is dismissed. Standard error takes its place when there is no display, or
// when no main loop runs it (none yet, or it ended before the box's turn).
#pragma once

#include <string_view>

#include "fatal_error_text.hpp"

namespace tessal::shell {

void show_fatal_error(const DiagnosticsResult& result, std::string_view reason);

}  // namespace tessal::shell
