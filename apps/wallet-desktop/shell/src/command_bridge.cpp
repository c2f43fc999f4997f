#include "command_bridge.hpp"

#include <atomic>

#include "bridge_buffers.hpp"
#include "tessal/commands/command_router.hpp"
#include "tessal/system/fault.hpp"

namespace tessal::shell {
namespace {

using nlohmann::json;

// One call's answer: the first settle wins; later ones are dropped.
class PendingReply {
 public:
  PendingReply(ReplySink sink, MainThreadPost post) : sink_(std::move(sink)), post_(std::move(post)) {}

  // From the main thread, answers at once.
  void settle_here(CommandReply reply) {
    const ReplyWipe release(reply);
    if (settled_.exchange(true)) return;
    ReplySink sink = std::move(sink_);
    sink(std::move(reply));
  }
  // From any thread, answers on the main thread. The reply travels behind a
  // pointer, so that moving the task around leaves no copy of a short text.
  void settle_later(CommandReply reply) {
    const ReplyWipe release(reply);
    if (settled_.exchange(true)) return;
    auto held = std::make_shared<CommandReply>(std::move(reply));
    post_([sink = std::move(sink_), held]() {
      const ReplyWipe release_held(*held);
      sink(std::move(*held));
    });
  }
  [[nodiscard]] bool settled() const noexcept { return settled_.load(); }

 private:
  std::atomic<bool> settled_{false};
  ReplySink sink_;
  MainThreadPost post_;
};

// Travels inside the router's responder: if the responder is released without
// having answered (a task dropped on the floor), the call still settles.
class DroppedReplyGuard {
 public:
  DroppedReplyGuard(std::shared_ptr<PendingReply> pending, std::string command)
      : pending_(std::move(pending)), command_(std::move(command)) {}
  DroppedReplyGuard(DroppedReplyGuard&& other) noexcept = default;
  DroppedReplyGuard& operator=(DroppedReplyGuard&&) = delete;
  ~DroppedReplyGuard() {
    if (pending_ && !pending_->settled()) {
      pending_->settle_later(error_reply("Command " + command_ + " ended without an answer"));
    }
  }
  [[nodiscard]] PendingReply& pending() const { return *pending_; }

 private:
  std::shared_ptr<PendingReply> pending_;
  std::string command_;
};

}  // namespace

Expected<BridgeCall, std::string> read_bridge_message(std::string_view json_text) {
  json message = json::parse(json_text, nullptr, false);
  const ArgumentsWipe release(message);  // whatever the call did not take
  if (message.is_discarded() || !message.is_object()) return fail(std::string("invalid bridge message"));
  const auto command = message.find("command");
  if (command == message.end() || !command->is_string()) return fail(std::string("invalid bridge message"));
  BridgeCall call;
  call.command = command->get<std::string>();
  const auto arguments = message.find("args");
  if (arguments == message.end() || arguments->is_null()) {
    call.arguments = json::object();
  } else {
    call.arguments = std::move(*arguments);  // the strings move, nothing is copied
  }
  return call;
}

commands::SecretString reply_envelope(const CommandReply& reply) {
  // The value is already JSON text; it is spliced in as it is, into a buffer
  // sized once, so that no growth leaves a partial copy behind.
  const std::string_view head =
      reply.outcome == CommandReply::Outcome::Success ? "{\"ok\":true,\"value\":" : "{\"ok\":false,\"value\":";
  const std::string_view value = reply.json.empty() ? std::string_view("null") : std::string_view(reply.json);
  std::string envelope;
  envelope.reserve(head.size() + value.size() + 1);
  envelope += head;
  envelope += value;
  envelope += '}';
  return commands::SecretString(std::move(envelope));
}

void answer_page(CommandReply reply, const std::function<void(const char*)>& hand_over) {
  const ReplyWipe release(reply);
  const commands::SecretString envelope = reply_envelope(reply);
  hand_over(envelope.view().data());
}

CommandReply error_reply(std::string_view text) { return {CommandReply::Outcome::Error, json(text).dump()}; }

std::string with_window_label(std::string_view script, std::string_view label) {
  constexpr std::string_view kPlaceholder = "\"__TESSAL_WINDOW_LABEL__\"";
  std::string text(script);
  const auto at = text.find(kPlaceholder);
  if (at != std::string::npos) text.replace(at, kPlaceholder.size(), json(label).dump());
  return text;
}

CommandBridge::CommandBridge(const config::PermissionAuthority& authority, ShellCommandHost& host,
                             CommandHandler handler, std::shared_ptr<const commands::ManagedState> state,
                             MainThreadPost post)
    : authority_(authority), host_(host), handler_(std::move(handler)), state_(std::move(state)), post_(std::move(post)) {}

void CommandBridge::dispatch(BridgeCall call, ReplySink reply) {
  // Refused calls and the shell's own commands keep their arguments here;
  // the router's calls took theirs along (and wipe them themselves).
  const ArgumentsWipe release(call.arguments);
  if (!authority_.allows({call.command, call.window_label, call.webview_label, call.local_page})) {
    reply(error_reply(config::refusal_text(call.command)));
    return;
  }
  if (const auto command = find_shell_command(call.command)) {
    run_shell_command(*command, call, std::move(reply));
    return;
  }
  run_router(call, std::move(reply));
}

void CommandBridge::run_shell_command(const ShellCommand& command, BridgeCall& call, ReplySink reply) {
  auto pending = std::make_shared<PendingReply>(std::move(reply), post_);
  auto answer = [pending](CommandReply result) { pending->settle_here(std::move(result)); };
  try {
    switch (command.kind) {
      case ShellCommand::Kind::Window: {
        auto label = read_window_label(call.arguments, call.window_label);
        if (!label) return answer(error_reply(label.error()));
        host_.window_command(*label, command.window, answer);
        break;
      }
      case ShellCommand::Kind::FileDialog: {
        auto request = read_file_dialog_arguments(command.dialog, call.arguments);
        if (!request) return answer(error_reply(request.error()));
        host_.file_dialog(call.window_label, std::move(*request), answer);
        break;
      }
      case ShellCommand::Kind::MessageDialog: {
        auto request = read_message_dialog_arguments(call.arguments);
        if (!request) return answer(error_reply(request.error()));
        host_.message_dialog(call.window_label, std::move(*request), answer);
        break;
      }
    }
  } catch (...) {
    system::report_escaped_exception(std::current_exception());
    answer(error_reply("Command " + call.command + " ended without an answer"));
  }
}

void CommandBridge::run_router(BridgeCall& call, ReplySink reply) {
  auto pending = std::make_shared<PendingReply>(std::move(reply), post_);
  auto guard = std::make_shared<DroppedReplyGuard>(pending, call.command);
  auto responder = std::make_shared<commands::Responder>(
      [guard](CommandReply result) { guard->pending().settle_later(std::move(result)); });
  const std::string name = call.command;
  commands::CommandCall command_call{std::move(call.command), std::move(call.arguments), std::move(responder), state_,
                                     commands::AppHandle{}};
  try {
    if (!handler_(std::move(command_call))) pending->settle_here(error_reply(commands::command_not_found_text(name)));
  } catch (...) {
    system::report_escaped_exception(std::current_exception());
    pending->settle_here(error_reply("Command " + name + " ended without an answer"));
  }
  // Released last: a responder dropped unanswered settles the call only now,
  // after a refused name had its own answer.
  guard.reset();
}

}  // namespace tessal::shell
