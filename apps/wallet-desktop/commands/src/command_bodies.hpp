// The bodies of the thirteen asynchronous commands: one task per call that
// reads the arguments in order, takes its gate handle, applies the path
// rules, runs the job on the blocking pool and replies once.
#pragma once

#include "tessal/commands/command_call.hpp"
#include "tessal/commands/command_router.hpp"

namespace tessal::commands {

// The reply of a call whose work was torn down: the command's interrupted
// text, or for `local_node_status` a status that says the check failed.
[[nodiscard]] CommandReply interrupted_reply(CommandName name);

// Starts the command task of `name` (an asynchronous command) detached.
void start_command_task(CommandName name, CommandCall call, const CommandServices& services);

}  // namespace tessal::commands
