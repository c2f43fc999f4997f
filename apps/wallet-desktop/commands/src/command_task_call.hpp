// A call as its command task owns it. Whatever ends the task (a reply, a
// failure, a fault unwinding through it, or the runtime releasing it unrun),
// the call is answered exactly once: a task that ends without replying answers
// with its command's fallback (the interrupted text). The arguments' strings
// are wiped when the call is released.
#pragma once

#include <string>
#include <string_view>

#include "tessal/commands/command_arguments.hpp"
#include "tessal/commands/command_call.hpp"

namespace tessal::commands {

class TaskCall {
 public:
  TaskCall(CommandCall call, CommandReply fallback) noexcept
      : call_(std::move(call)), fallback_(std::move(fallback)) {}
  ~TaskCall();

  TaskCall(TaskCall&&) noexcept = default;
  TaskCall& operator=(TaskCall&&) = delete;
  TaskCall(const TaskCall&) = delete;
  TaskCall& operator=(const TaskCall&) = delete;

  [[nodiscard]] CommandArguments arguments() { return CommandArguments(call_.arguments, call_.name); }
  // A handle to the registered wallet gate. Missing managed state is a fault.
  [[nodiscard]] GateHandle gate() const;

  void succeed(std::string json);
  void fail_with_text(std::string_view text);
  // The fallback, now: the job was torn down.
  void answer_interrupted();

 private:
  void answer(CommandReply reply);

  CommandCall call_;
  CommandReply fallback_;
};

}  // namespace tessal::commands
