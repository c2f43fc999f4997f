// Turning a job's outcome into the call's one reply: a result as its JSON
// text, a job's Russian text as an error.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "command_task_call.hpp"
#include "tessal/commands/job_frame.hpp"
#include "tessal/commands/result_records.hpp"
#include "tessal/core/secure_memory.hpp"

namespace tessal::commands {

// `text` as a JSON string, escaped as every reply is, written into a buffer
// sized once so that no stale partial copy is left behind by growth.
[[nodiscard]] std::string secret_text_result(std::string_view text);

[[nodiscard]] inline std::string serialize_success(const std::optional<std::string>& text) {
  return serialize_optional_text_result(text);
}
template <class Record>
[[nodiscard]] std::string serialize_success(const Record& record) {
  return serialize_command_result(record);
}

template <class Result>
void answer_outcome(TaskCall& call, JobOutcome<Result>&& outcome) {
  if (!outcome) return call.fail_with_text(outcome.error());
  call.succeed(serialize_success(*outcome));
}

void answer_outcome(TaskCall& call, JobOutcome<void>&& outcome);
// The recovery phrase: the reply text and the phrase are wiped once handed over.
void answer_outcome(TaskCall& call, JobOutcome<SecureString>&& outcome);
void answer_outcome(TaskCall& call, node::LocalNodeStatus&& status);

}  // namespace tessal::commands
