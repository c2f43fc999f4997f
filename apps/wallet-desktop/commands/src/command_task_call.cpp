#include "command_task_call.hpp"

#include "tessal/commands/result_records.hpp"
#include "tessal/system/fault.hpp"

namespace tessal::commands {

TaskCall::~TaskCall() {
  try {
    // A moved-from call holds no responder and answers nothing.
    answer(std::move(fallback_));
  } catch (...) {
    system::report_escaped_exception(std::current_exception());
  }
  wipe_json_strings(call_.arguments);
}

GateHandle TaskCall::gate() const {
  if (!call_.state || !call_.state->gate) system::panic("the wallet command gate is not registered");
  return call_.state->gate;
}

void TaskCall::succeed(std::string json) { answer({CommandReply::Outcome::Success, std::move(json)}); }

void TaskCall::fail_with_text(std::string_view text) {
  answer({CommandReply::Outcome::Error, serialize_text_result(text)});
}

void TaskCall::answer_interrupted() { answer(std::move(fallback_)); }

void TaskCall::answer(CommandReply reply) {
  // The responder takes the first reply only; later ones are dropped.
  if (call_.responder) call_.responder->reply(std::move(reply));
}

}  // namespace tessal::commands
