// The line protocol of the headless command runner, a test and tooling
// program: one JSON object per input line, {"id": …, "command": name,
// "args": {…}}, each handed to the real router; one JSON line per reply, in
// the order the replies come: {"id": …, "ok": true, "value": …} or
// {"id": …, "ok": false, "error": …}.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "tessal/commands/command_call.hpp"
#include "tessal/commands/command_router.hpp"

namespace tessal::commands {

// Takes one output line without its line break. Called from any thread, one
// call at a time.
using LineWriter = std::function<void(std::string_view line)>;

// The reply line a runner writes for a request it cannot pass on (not JSON,
// not an object, or no text `command`).
inline constexpr std::string_view kMalformedRequestText = "request line is not a JSON object with a text `command`";
// The reply line for a call its command released without replying.
inline constexpr std::string_view kUnansweredCallText = "the call was released without a reply";

// Reads `input` (a file descriptor) to its end and returns once every call
// has replied. Each line is wiped once parsed; each reply line once written.
void run_command_lines(int input, const LineWriter& write_line, const CommandServices& services,
                       std::shared_ptr<const ManagedState> state);

}  // namespace tessal::commands
