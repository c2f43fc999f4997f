// The threads that run the command jobs. A job may block its thread for a
// long time (Argon2id, the node check's time limits, waiting for the wallet
// gate), so the pool starts a new thread whenever no idle one can take a job,
// up to a generous limit; threads idle for a while leave again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace tessal::commands {

class BlockingPool {
 public:
  using Job = std::function<void()>;

  struct Limits {
    std::size_t maximum_threads = 512;
    std::chrono::milliseconds idle_timeout{10'000};
  };

  BlockingPool() : BlockingPool(Limits{}) {}
  explicit BlockingPool(Limits limits);
  // Shuts down: see `shut_down`.
  ~BlockingPool();

  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  enum class Submitted { Queued, Refused };
  // Queues `job`. Refused after shut-down, or when no thread can be started
  // and none exists; the job is then released unrun.
  // A job that throws is reported as a fault and the thread carries on.
  [[nodiscard]] Submitted submit(Job job);

  // Refuses new jobs, releases the queued ones unrun, and waits for the
  // running ones to end. Safe to call more than once; never from a job.
  void shut_down();

  // Threads alive at this moment, busy or idle.
  [[nodiscard]] std::size_t thread_count() const;

 private:
  using Threads = std::list<std::thread>;

  void serve(Threads::iterator self);
  void join_retired();

  const Limits limits_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  Threads threads_;
  Threads retired_;  // left after idling; joined by the next submit or shut-down
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace tessal::commands
