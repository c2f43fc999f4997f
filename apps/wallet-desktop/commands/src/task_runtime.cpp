/*
 * Owns the worker threads that run spawned coroutines and starts the crypto library before any of
 * them exist; global_task_runtime gives one instance per process.
 */
#include "tessal/commands/task_runtime.hpp"

#include <algorithm>
#include <thread>

#include <asio/co_spawn.hpp>

#include "tessal/crypto/library.hpp"

namespace tessal::commands {

namespace {

// Runs before any worker or job thread exists (a base of the runtime's members).
struct CryptoLibraryStarted {
  CryptoLibraryStarted() noexcept { crypto::initialize_crypto_library(); }
};

}  // namespace

// The comma operator first builds a CryptoLibraryStarted temporary so the library starts before
// workers_; a worker count of 0 becomes 1.
TaskRuntime::TaskRuntime(Options options)
    : workers_((CryptoLibraryStarted{}, std::max<std::size_t>(options.worker_threads, 1))),
      blocking_(options.blocking) {}

TaskRuntime::~TaskRuntime() {
  blocking_.shut_down();
  workers_.join();
}

void TaskRuntime::spawn(asio::awaitable<void> task) {
  asio::co_spawn(workers_.get_executor(), std::move(task), [](std::exception_ptr error) {
    if (error) system::report_escaped_exception(error);
  });
}

TaskRuntime& global_task_runtime() {
  // hardware_concurrency can report 0; clamping gives 2 then, and 4 on an 8-core machine.
  static TaskRuntime runtime(TaskRuntime::Options{
      .worker_threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 4),
      .blocking = {},
  });
  return runtime;
}

}  // namespace tessal::commands
