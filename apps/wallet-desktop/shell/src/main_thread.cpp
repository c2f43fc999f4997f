#include "main_thread.hpp"

#include <glib.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "tessal/system/fault.hpp"

namespace tessal::shell {
namespace {

std::atomic<std::thread::id> main_thread_id{};

// Whether the main context is being serviced, and the waits that depend on
// it: when the last servicer ends, every wait whose task has not started is
// given up (its task will never run) and its waiter told so.
struct Servicing {
  std::mutex mutex;
  std::condition_variable changed;
  int servicers = 0;
  std::uint64_t ended = 0;  // how many times servicing has ended
};

Servicing& servicing() {
  static Servicing* state = new Servicing;  // never destroyed: threads may still wait at exit
  return *state;
}

gboolean run_posted(gpointer data) {
  auto* task = static_cast<std::function<void()>*>(data);
  try {
    (*task)();
  } catch (...) {
    // No exception may unwind into GLib: report it like any stray fault.
    system::report_escaped_exception(std::current_exception());
  }
  return G_SOURCE_REMOVE;
}

void delete_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void mark_main_thread() noexcept { main_thread_id.store(std::this_thread::get_id()); }

bool on_main_thread() noexcept { return main_thread_id.load() == std::this_thread::get_id(); }

MainContextServiced::MainContextServiced() noexcept {
  std::lock_guard lock(servicing().mutex);
  ++servicing().servicers;
}

MainContextServiced::~MainContextServiced() {
  Servicing& state = servicing();
  std::lock_guard lock(state.mutex);
  if (--state.servicers == 0) {
    ++state.ended;
    state.changed.notify_all();
  }
}

void post_to_main_thread(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(task)), delete_posted);
}

bool run_on_main_thread_and_wait(std::function<void()> task) {
  enum class Stage { Queued, Running, Finished, GivenUp };
  struct Wait {
    std::function<void()> task;
    Stage stage = Stage::Queued;
  };
  Servicing& state = servicing();
  auto wait = std::make_shared<Wait>(Wait{std::move(task)});
  std::unique_lock lock(state.mutex);
  if (state.servicers == 0) return false;
  const std::uint64_t ended = state.ended;
  post_to_main_thread([wait] {
    Servicing& shared = servicing();
    {
      std::lock_guard guard(shared.mutex);
      if (wait->stage == Stage::GivenUp) return;  // its waiter has gone: the task may refer to its stack
      wait->stage = Stage::Running;
    }
    try {
      wait->task();
    } catch (...) {
      system::report_escaped_exception(std::current_exception());
    }
    std::lock_guard guard(shared.mutex);
    wait->stage = Stage::Finished;
    shared.changed.notify_all();
  });
  // Servicing can end while the task is queued (the loop quit before running
  // it): nobody would run it, so the wait ends there. A task already running
  // is on the main thread, which then cannot be ending its servicing.
  state.changed.wait(lock, [&] {
    return wait->stage == Stage::Finished || (wait->stage == Stage::Queued && state.ended != ended);
  });
  if (wait->stage == Stage::Finished) return true;
  wait->stage = Stage::GivenUp;
  return false;
}

}  // namespace tessal::shell
