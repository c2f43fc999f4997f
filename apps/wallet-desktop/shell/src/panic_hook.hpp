// The process-wide panic hook: the previous hook first, then a diagnostics
// file and the fatal error box, on the panicking thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "diagnostics_file.hpp"
#include "tessal/system/fault.hpp"

namespace tessal::shell {

// "panic at F:L:C: " + the fault's description + "; " + the token line.
[[nodiscard]] std::string panic_diagnostics_text(const system::FaultInfo& info, std::string_view token_line);

// What the hook does after the previous hook: write, then show.
struct FatalReporting {
  std::function<DiagnosticsResult(std::string_view)> write;
  std::function<void(const DiagnosticsResult&, std::string_view)> show;
};

[[nodiscard]] system::FaultHook make_panic_hook(system::FaultHook previous, FatalReporting reporting);

}  // namespace tessal::shell
