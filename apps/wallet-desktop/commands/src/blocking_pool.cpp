#include "tessal/commands/blocking_pool.hpp"

#include <exception>
#include <system_error>

#include "tessal/system/fault.hpp"

namespace tessal::commands {
namespace {

void join_all(std::list<std::thread>& threads) {
  for (auto& thread : threads) {
    if (thread.joinable()) thread.join();
  }
}

}  // namespace

BlockingPool::BlockingPool(Limits limits) : limits_(limits) {}

BlockingPool::~BlockingPool() { shut_down(); }

BlockingPool::Submitted BlockingPool::submit(Job job) {
  join_retired();
  std::unique_lock lock(mutex_);
  if (stopping_) {
    lock.unlock();
    job = nullptr;  // released outside the lock: it may settle a waiting task
    return Submitted::Refused;
  }
  queue_.push_back(std::move(job));
  // Every queued job needs an idle thread of its own; otherwise start one.
  if (idle_ < queue_.size() && threads_.size() < limits_.maximum_threads) {
    const auto self = threads_.emplace(threads_.end());
    try {
      *self = std::thread(&BlockingPool::serve, this, self);
    } catch (const std::system_error&) {
      threads_.erase(self);
      // The threads there are take the job in their time; with none at all
      // it would wait for ever, so it is refused instead.
      if (threads_.empty()) {
        job = std::move(queue_.back());
        queue_.pop_back();
        lock.unlock();
        job = nullptr;
        return Submitted::Refused;
      }
    }
  } else {
    wake_.notify_one();
  }
  return Submitted::Queued;
}

void BlockingPool::serve(Threads::iterator self) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!queue_.empty()) {
      Job job = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      try {
        job();
      } catch (...) {
        system::report_escaped_exception(std::current_exception());
      }
      job = nullptr;
      lock.lock();
      continue;
    }
    if (stopping_) return;
    ++idle_;
    const bool woken = wake_.wait_for(lock, limits_.idle_timeout, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (!woken) {
      // Nothing to do for a while: leave, and let a later call join this thread.
      retired_.splice(retired_.end(), threads_, self);
      return;
    }
  }
}

void BlockingPool::join_retired() {
  Threads retired;
  {
    std::lock_guard lock(mutex_);
    retired.swap(retired_);
  }
  join_all(retired);
}

void BlockingPool::shut_down() {
  std::deque<Job> unrun;
  Threads threads;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    unrun.swap(queue_);
    threads.swap(threads_);
    threads.splice(threads.end(), retired_);
  }
  wake_.notify_all();
  unrun.clear();
  join_all(threads);
}

std::size_t BlockingPool::thread_count() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

}  // namespace tessal::commands
