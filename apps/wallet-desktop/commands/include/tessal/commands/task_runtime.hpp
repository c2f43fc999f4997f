// The asynchronous runtime of the command tasks: a few worker threads run the
// tasks (coroutines that never block), and a blocking pool that grows on
// demand runs their jobs. A task waiting for its job is suspended and holds
// no thread.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <asio/any_io_executor.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>

#include "tessal/commands/blocking_pool.hpp"
#include "tessal/system/fault.hpp"

namespace tessal::commands {

// What a task learns from its job: the job's return value, or nothing when the
// job was torn down (a fault unwound it, or it never ran because the runtime
// shut down).
template <class Job>
using BlockingOutcome = std::optional<std::invoke_result_t<Job&>>;

class TaskRuntime {
 public:
  struct Options {
    std::size_t worker_threads = 2;
    BlockingPool::Limits blocking{};
  };

  TaskRuntime() : TaskRuntime(Options{}) {}
  explicit TaskRuntime(Options options);
  // Ends the running jobs, releases the queued ones unrun (their tasks see
  // them torn down), then lets every task run to its end.
  ~TaskRuntime();

  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // Starts `task` detached on the worker threads. Whatever escapes it is
  // reported as a fault.
  void spawn(asio::awaitable<void> task);

  // Runs `job` once on the blocking pool; the awaiting task resumes on a
  // worker thread with the outcome. A fault or exception in the job is
  // reported (the fault hook runs on the job's thread) and yields nothing.
  // Name the job before awaiting: g++ 12 destroys a lambda temporary written
  // inside the awaited expression twice when its captures own memory.
  template <class Job>
  [[nodiscard]] asio::awaitable<BlockingOutcome<Job>> run_blocking(Job job) {
    return asio::async_initiate<const asio::use_awaitable_t<>&, void(BlockingOutcome<Job>)>(
        [this](auto handler, Job&& job_to_run) { start_blocking(std::move(handler), std::move(job_to_run)); },
        asio::use_awaitable, std::move(job));
  }

  [[nodiscard]] asio::any_io_executor executor() { return workers_.get_executor(); }
  [[nodiscard]] std::size_t blocking_thread_count() const { return blocking_.thread_count(); }

 private:
  template <class Job>
  static BlockingOutcome<Job> run_catching(Job& job) noexcept {
    try {
      return job();
    } catch (...) {
      system::report_escaped_exception(std::current_exception());
      return std::nullopt;
    }
  }

  template <class Handler, class Job>
  void start_blocking(Handler handler, Job job) {
    struct Pending {
      Handler handler;
      Job job;
      // Keeps the worker pool from finishing while the job runs.
      asio::any_io_executor executor;
    };
    asio::any_io_executor tracked = asio::prefer(asio::get_associated_executor(handler, executor()),
                                                 asio::execution::outstanding_work.tracked);
    auto pending = std::make_shared<Pending>(Pending{std::move(handler), std::move(job), std::move(tracked)});
    // A refused job is released unrun with `pending`, which tears the task down.
    (void)blocking_.submit([pending]() mutable {
      auto outcome = run_catching(pending->job);
      const auto executor = pending->executor;
      asio::post(executor, [pending = std::move(pending), outcome = std::move(outcome)]() mutable {
        std::move(pending->handler)(std::move(outcome));
      });
    });
  }

  asio::thread_pool workers_;
  BlockingPool blocking_;
};

// The process's one runtime, started on first use.
[[nodiscard]] TaskRuntime& global_task_runtime();

}  // namespace tessal::commands
