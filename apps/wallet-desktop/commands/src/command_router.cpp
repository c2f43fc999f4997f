#include "tessal/commands/command_router.hpp"

#include <exception>

#include "command_bodies.hpp"
#include "tessal/commands/command_arguments.hpp"
#include "tessal/commands/paths.hpp"
#include "tessal/commands/result_records.hpp"
#include "tessal/commands/task_runtime.hpp"
#include "tessal/system/fault.hpp"

namespace tessal::commands {
namespace {

// Runs to its end on the delivering thread: `app`, then `filename`.
void run_wallet_save_dialog_default_path(CommandCall& call) {
  auto filename = CommandArguments(call.arguments, call.name).text("filename");
  if (!filename) return call.responder->fail_with_text(filename.error());
  auto folder = wallet_save_dialog_default_path(*filename);
  if (!folder) return call.responder->fail_with_text(folder.error());
  call.responder->succeed(serialize_optional_text_result(*folder));
}

// Releases a call that stays on this thread: its argument strings are wiped.
struct ReleaseOnReturn {
  CommandCall& call;
  ~ReleaseOnReturn() { wipe_json_strings(call.arguments); }
};

}  // namespace

std::optional<CommandName> find_command(std::string_view name) {
  // Comparing views compares the lengths first, then the bytes.
  for (std::size_t index = 0; index < kCommandNames.size(); ++index) {
    if (kCommandNames[index] == name) return static_cast<CommandName>(index);
  }
  return std::nullopt;
}

CommandServices default_command_services() { return CommandServices{global_task_runtime(), real_command_jobs()}; }

bool command_router(CommandCall call) { return command_router(std::move(call), default_command_services()); }

bool command_router(CommandCall call, const CommandServices& services) {
  ReleaseOnReturn release{call};
  const auto name = find_command(call.name);
  if (!name) return false;
  if (!call.responder) call.responder = std::make_shared<Responder>(nullptr);
  // Kept so that a failure before the task exists is still answered.
  const auto responder = call.responder;
  try {
    if (*name == CommandName::WalletSaveDialogDefaultPath) {
      run_wallet_save_dialog_default_path(call);
    } else {
      start_command_task(*name, std::move(call), services);
    }
  } catch (...) {
    system::report_escaped_exception(std::current_exception());
    responder->reply(interrupted_reply(*name));
  }
  return true;
}

std::string command_not_found_text(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

}  // namespace tessal::commands
