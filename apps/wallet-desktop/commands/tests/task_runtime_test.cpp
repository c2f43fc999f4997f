// The task runtime: the blocking pool that grows and shrinks on demand, and
// tasks that wait for their jobs without holding a thread.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>

#include <asio/co_spawn.hpp>

#include "tessal/commands/task_runtime.hpp"

namespace tessal::commands {
namespace {

using namespace std::chrono_literals;

// Waits (with a bound that only catches hangs) until `done` holds.
template <class Condition>
bool eventually(Condition done) {
  // Polls every millisecond. The 60-second deadline only turns a hang into a failed ASSERT.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// A one-way latch: once opened it stays open, so waits that begin after open() return at once.
class Gate {
 public:
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  bool wait() {
    std::unique_lock lock(mutex_);
    // The predicate handles spurious wakeups and an open() that came before the wait. It returns
    // false only if 60 seconds pass without opening.
    return changed_.wait_for(lock, 60s, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

TEST(BlockingPool, GrowsWhileJobsBlockAndShrinksWhenIdle) {
  // A 20 ms idle timeout lets the shrink step finish quickly. The limit of 64 stays above the 16
  // jobs, so the pool never has to queue.
  BlockingPool pool({.maximum_threads = 64, .idle_timeout = 20ms});
  constexpr int kJobs = 16;
  Gate release;
  std::atomic<int> running{0};
  std::atomic<int> done{0};
  for (int index = 0; index < kJobs; ++index) {
    // Every job blocks on the latch, so all 16 can be running only if the pool started a thread
    // for each.
    ASSERT_EQ(pool.submit([&] {
      ++running;
      (void)release.wait();
      ++done;
    }),
              BlockingPool::Submitted::Queued);
  }
  // Each blocked job has a thread of its own.
  ASSERT_TRUE(eventually([&] { return running.load() == kJobs; }));
  // Exactly 16 threads: one per blocked job and no extra.
  EXPECT_EQ(pool.thread_count(), static_cast<std::size_t>(kJobs));
  release.open();
  ASSERT_TRUE(eventually([&] { return done.load() == kJobs; }));
  // Once the jobs finish and 20 ms pass idle, every thread must exit.
  ASSERT_TRUE(eventually([&] { return pool.thread_count() == 0; }));
  // And it grows again after shrinking.
  std::promise<void> ran;
  // The job must still run after the pool has dropped to zero threads.
  ASSERT_EQ(pool.submit([&] { ran.set_value(); }), BlockingPool::Submitted::Queued);
  EXPECT_EQ(ran.get_future().wait_for(60s), std::future_status::ready);
}

TEST(BlockingPool, QueuesBeyondItsLimit) {
  // A limit of 2 and a long idle timeout keep the same threads alive, so the 20 jobs must queue
  // and share them.
  BlockingPool pool({.maximum_threads = 2, .idle_timeout = 60s});
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::atomic<int> done{0};
  for (int index = 0; index < 20; ++index) {
    (void)pool.submit([&] {
      {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
      }
      ++done;
    });
  }
  ASSERT_TRUE(eventually([&] { return done.load() == 20; }));
  EXPECT_LE(pool.thread_count(), 2u);
  // At most two distinct thread ids appear, showing that queued jobs reuse threads instead of
  // starting new ones.
  EXPECT_LE(threads.size(), 2u);
}

TEST(BlockingPool, EscapedExceptionIsReportedAndTheThreadCarriesOn) {
  // The previous hook is saved and put back at the end so other tests are not affected.
  auto previous = system::take_fault_hook();
  std::atomic<int> faults{0};
  system::set_fault_hook([&](const system::FaultInfo& info) {
    EXPECT_EQ(info.payload, "job failed");
    ++faults;
  });
  {
    // With one thread, the second job can run only if that thread survived the first job's throw.
    BlockingPool pool({.maximum_threads = 1, .idle_timeout = 60s});
    (void)pool.submit([] { throw std::runtime_error("job failed"); });
    std::promise<void> ran;
    (void)pool.submit([&] { ran.set_value(); });
    EXPECT_EQ(ran.get_future().wait_for(60s), std::future_status::ready);
    EXPECT_EQ(pool.thread_count(), 1u);
  }
  system::set_fault_hook(std::move(previous));
  // Read after the pool is destroyed: the escaped exception reaches the hook exactly once.
  EXPECT_EQ(faults.load(), 1);
}

TEST(BlockingPool, ShutDownReleasesQueuedJobsUnrunAndRefusesNewOnes) {
  // The single thread is held by the first job, so the second job can only wait in the queue.
  BlockingPool pool({.maximum_threads = 1, .idle_timeout = 60s});
  Gate release;
  std::promise<void> first_started;
  (void)pool.submit([&] {
    first_started.set_value();
    (void)release.wait();
  });
  ASSERT_EQ(first_started.get_future().wait_for(60s), std::future_status::ready);
  // The queued job holds the last owner of witness. Once the test resets its own pointer, the weak
  // pointer expires only when that job object is destroyed.
  auto witness = std::make_shared<int>(0);
  bool queued_ran = false;
  (void)pool.submit([&queued_ran, witness] { queued_ran = true; });
  std::weak_ptr<int> released = witness;
  witness.reset();

  // shut_down runs on another thread because it does not return while the first job is still
  // blocked on the latch.
  std::thread stopper([&] { pool.shut_down(); });
  // The queued job is released (its captures freed) before the running one ends.
  ASSERT_TRUE(eventually([&] { return released.expired(); }));
  release.open();
  stopper.join();
  // The queued job was discarded without running, the pool has no threads left and new submissions
  // are refused.
  EXPECT_FALSE(queued_ran);
  EXPECT_EQ(pool.thread_count(), 0u);
  EXPECT_EQ(pool.submit([] {}), BlockingPool::Submitted::Refused);
}

TEST(TaskRuntime, TaskResumesWithTheOutcomeOfItsJob) {
  TaskRuntime runtime({.worker_threads = 1, .blocking = {}});
  std::promise<std::pair<int, bool>> result;
  // Coroutine lambdas take what they use as parameters: a capture would die
  // with the lambda object before the task ends.
  runtime.spawn([](TaskRuntime& tasks, std::promise<std::pair<int, bool>>& answer) -> asio::awaitable<void> {
    const auto task_thread = std::this_thread::get_id();
    // The job returns 41, so value_or(0) + 1 gives 42 when an outcome arrives.
    auto outcome = co_await tasks.run_blocking([] { return 41; });
    // Back on the task's worker, not on the job's thread.
    answer.set_value({outcome.value_or(0) + 1, std::this_thread::get_id() == task_thread});
  }(runtime, result));
  auto future = result.get_future();
  ASSERT_EQ(future.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(future.get(), std::make_pair(42, true));
}

TEST(TaskRuntime, WaitingTasksHoldNoWorker) {
  // One worker; many tasks wait for jobs at once, and all of them finish.
  TaskRuntime runtime({.worker_threads = 1, .blocking = {}});
  // 32 tasks share one worker, and each waits on a blocking job held by the latch.
  constexpr int kTasks = 32;
  std::atomic<int> waiting{0};
  Gate release;
  std::atomic<int> finished{0};
  for (int index = 0; index < kTasks; ++index) {
    runtime.spawn([](TaskRuntime& tasks, std::atomic<int>& waits, Gate& gate,
                     std::atomic<int>& ends) -> asio::awaitable<void> {
      auto outcome = co_await tasks.run_blocking([&] {
        ++waits;
        return gate.wait();
      });
      // A task counts only if its job returned true, meaning the latch opened within 60 seconds.
      if (outcome && *outcome) ++ends;
    }(runtime, waiting, release, finished));
  }
  ASSERT_TRUE(eventually([&] { return waiting.load() == kTasks; }));
  // The worker is free meanwhile.
  std::promise<void> free_worker;
  // This coroutine can run only if none of the 32 waiting tasks is holding the single worker.
  asio::co_spawn(
      runtime.executor(),
      [](std::promise<void>& ran) -> asio::awaitable<void> {
        ran.set_value();
        co_return;
      }(free_worker),
      [](std::exception_ptr) {});
  EXPECT_EQ(free_worker.get_future().wait_for(60s), std::future_status::ready);
  release.open();
  ASSERT_TRUE(eventually([&] { return finished.load() == kTasks; }));
}

TEST(TaskRuntime, FaultingJobYieldsNothingAfterItsHookRan) {
  auto previous = system::take_fault_hook();
  std::thread::id hook_thread;
  system::set_fault_hook([&](const system::FaultInfo&) { hook_thread = std::this_thread::get_id(); });
  {
    TaskRuntime runtime({.worker_threads = 1, .blocking = {}});
    std::promise<bool> torn_down;
    std::thread::id job_thread;
    runtime.spawn([](TaskRuntime& tasks, std::thread::id& job, std::promise<bool>& answer) -> asio::awaitable<void> {
      // The job never returns because system::panic ends it. The task must still resume, with an
      // empty outcome.
      auto outcome = co_await tasks.run_blocking([&]() -> int {
        job = std::this_thread::get_id();
        system::panic("fault in a job");
      });
      answer.set_value(!outcome.has_value());
    }(runtime, job_thread, torn_down));
    auto future = torn_down.get_future();
    ASSERT_EQ(future.wait_for(60s), std::future_status::ready);
    EXPECT_TRUE(future.get());
    // The hook's thread is read only after the task resumed, so the hook has already run, and it
    // ran on the job's thread.
    EXPECT_EQ(hook_thread, job_thread);
  }
  system::set_fault_hook(std::move(previous));
}

}  // namespace
}  // namespace tessal::commands
