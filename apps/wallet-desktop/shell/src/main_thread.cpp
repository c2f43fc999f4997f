#include "main_thread.hpp"

#include <glib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tessal/system/fault.hpp"

namespace tessal::shell {
namespace {

std::atomic<std::thread::id> main_thread_id{};
std::atomic<int> servicing{0};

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

MainContextServiced::MainContextServiced() noexcept { servicing.fetch_add(1); }
MainContextServiced::~MainContextServiced() { servicing.fetch_sub(1); }

void post_to_main_thread(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(task)), delete_posted);
}

bool run_on_main_thread_and_wait(std::function<void()> task) {
  if (servicing.load() == 0) return false;
  struct Completion {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
  };
  auto completion = std::make_shared<Completion>();
  post_to_main_thread([task = std::move(task), completion] {
    try {
      task();
    } catch (...) {
      system::report_escaped_exception(std::current_exception());
    }
    std::lock_guard lock(completion->mutex);
    completion->finished = true;
    completion->done.notify_all();
  });
  std::unique_lock lock(completion->mutex);
  completion->done.wait(lock, [&] { return completion->finished; });
  return true;
}

}  // namespace tessal::shell
