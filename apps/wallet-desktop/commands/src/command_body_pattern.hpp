// The one pattern every asynchronous command body follows. A command supplies
// `prepare` (read the arguments in order, take the gate handle, apply the path
// rules: the job's request, or the text to reply) and `run` (call its job).
#pragma once

#include <exception>
#include <string>
#include <utility>

#include <asio/awaitable.hpp>

#include "command_replies.hpp"
#include "command_task_call.hpp"
#include "tessal/commands/command_router.hpp"
#include "tessal/commands/task_runtime.hpp"

namespace tessal::commands {

template <class Command>
asio::awaitable<void> run_command_body(TaskCall call, CommandServices services) {
  auto prepared = Command::prepare(call);
  if (!prepared) {
    call.fail_with_text(prepared.error());
    co_return;
  }
  // The request moves into the job, which owns it from now on; the task
  // holds no thread while it waits.
  auto job = [jobs = std::move(services.jobs), request = std::move(*prepared)]() mutable {
    return Command::run(*jobs, std::move(request));
  };
  // A named job, not a temporary inside the awaited expression: g++ 12
  // mishandles such a temporary (its short strings were left pointing into
  // the coroutine frame).
  auto outcome = co_await services.runtime.run_blocking(std::move(job));
  if (!outcome) {
    call.answer_interrupted();
    co_return;
  }
  try {
    answer_outcome(call, std::move(*outcome));
  } catch (const std::exception& error) {
    // Only the writing of a result can fail here, for want of memory.
    call.fail_with_text(error.what());
  }
}

}  // namespace tessal::commands
