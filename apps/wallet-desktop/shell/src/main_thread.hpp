// The program's main thread and its GLib main context: work handed to it
// from other threads, and whether anyone is running that context right now.
#pragma once

#include <functional>

namespace tessal::shell {

// Called once, first thing in main.
void mark_main_thread() noexcept;
[[nodiscard]] bool on_main_thread() noexcept;

// While one of these lives on the main thread, that thread runs the default
// main context (the event loop, or a wait that iterates it).
class MainContextServiced {
 public:
  MainContextServiced() noexcept;
  ~MainContextServiced();
  MainContextServiced(const MainContextServiced&) = delete;
  MainContextServiced& operator=(const MainContextServiced&) = delete;
};

// Queues `task` to run on the main thread's context (never inline).
void post_to_main_thread(std::function<void()> task);

// Runs `task` on the main thread and waits for it. False, without running it,
// when the main context is not being serviced (nobody would run it), also when
// its servicing ends while the task is still queued.
[[nodiscard]] bool run_on_main_thread_and_wait(std::function<void()> task);

}  // namespace tessal::shell
