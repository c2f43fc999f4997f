// The path of one page call: permission check, then the shell's own window
// and dialog commands, then the command router. Every call is answered
// exactly once, on the main thread, whatever happens on the way.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell_commands.hpp"
#include "tessal/commands/command_call.hpp"
#include "tessal/commands/secret_string.hpp"
#include "tessal/config/permissions.hpp"

namespace tessal::shell {

using commands::CommandReply;

// Delivers the one answer of a call to the page. Called on the main thread.
using ReplySink = std::function<void(CommandReply)>;

// Runs work on the main thread later (never inline).
using MainThreadPost = std::function<void(std::function<void()>)>;

// The router's entry point: true when it took the call (and will answer it).
using CommandHandler = std::function<bool(commands::CommandCall)>;

// The engine's side of the shell commands. Each must call `reply` exactly once.
class ShellCommandHost {
 public:
  virtual ~ShellCommandHost() = default;
  virtual void window_command(const std::string& label, WindowCommand command, ReplySink reply) = 0;
  virtual void file_dialog(const std::string& label, FileDialogRequest request, ReplySink reply) = 0;
  virtual void message_dialog(const std::string& label, MessageDialogRequest request, ReplySink reply) = 0;
};

struct BridgeCall {
  std::string command;
  nlohmann::json arguments;
  std::string window_label;
  std::string webview_label;
  bool local_page = false;  // the calling page is of the application's origin
};

// Reads one bridge message {"command": text, "args": object (optional)}. The
// arguments are moved out of the parsed message; the rest of it is wiped.
[[nodiscard]] Expected<BridgeCall, std::string> read_bridge_message(std::string_view json_text);

// The text the page's promise settles with: {"ok":…,"value":…}; wiped when
// released, as it may carry a secret.
[[nodiscard]] commands::SecretString reply_envelope(const CommandReply& reply);

// Gives the page a call's answer: the envelope's NUL-terminated text goes to
// `hand_over`, which copies it into the web engine's memory. The reply and the
// envelope are wiped when it returns.
void answer_page(CommandReply reply, const std::function<void(const char* envelope)>& hand_over);

[[nodiscard]] CommandReply error_reply(std::string_view text);

// The bridge script with the window's label put in its place.
[[nodiscard]] std::string with_window_label(std::string_view script, std::string_view label);

class CommandBridge {
 public:
  CommandBridge(const config::PermissionAuthority& authority, ShellCommandHost& host, CommandHandler handler,
                std::shared_ptr<const commands::ManagedState> state, MainThreadPost post);

  // On the main thread.
  void dispatch(BridgeCall call, ReplySink reply);

 private:
  void run_shell_command(const ShellCommand& command, BridgeCall& call, ReplySink reply);
  void run_router(BridgeCall& call, ReplySink reply);

  const config::PermissionAuthority& authority_;
  ShellCommandHost& host_;
  CommandHandler handler_;
  std::shared_ptr<const commands::ManagedState> state_;
  MainThreadPost post_;
};

}  // namespace tessal::shell
