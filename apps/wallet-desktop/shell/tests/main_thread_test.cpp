// Work handed to the main thread's context and waited for: the wait ends with
// the context's servicing, and a task given up never runs afterwards.
#include <gtest/gtest.h>
#include <glib.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "main_thread.hpp"

namespace tessal::shell {
namespace {

using namespace std::chrono_literals;

void drain_default_context() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

bool wait_until_queued() {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!g_main_context_pending(nullptr)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(MainThreadWait, RunsTheTaskWhileTheContextIsServiced) {
  MainContextServiced serviced;
  std::atomic<bool> ran{false};
  auto answer = std::async(std::launch::async, [&] { return run_on_main_thread_and_wait([&] { ran = true; }); });
  while (answer.wait_for(1ms) != std::future_status::ready) g_main_context_iteration(nullptr, FALSE);
  EXPECT_TRUE(answer.get());
  EXPECT_TRUE(ran);
}

TEST(MainThreadWait, RefusesAtOnceWhenNobodyServicesTheContext) {
  std::atomic<bool> ran{false};
  auto answer = std::async(std::launch::async, [&] { return run_on_main_thread_and_wait([&] { ran = true; }); });
  ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
  EXPECT_FALSE(answer.get());
  drain_default_context();
  EXPECT_FALSE(ran);
}

TEST(MainThreadWait, EndsWhenServicingEndsWithTheTaskStillQueued) {
  std::optional<MainContextServiced> serviced(std::in_place);
  std::atomic<bool> ran{false};
  auto answer = std::async(std::launch::async, [&] { return run_on_main_thread_and_wait([&] { ran = true; }); });
  ASSERT_TRUE(wait_until_queued());
  serviced.reset();  // the loop has ended without running it
  const bool ended = answer.wait_for(10s) == std::future_status::ready;
  if (!ended) drain_default_context();  // frees the waiter so that the test can end
  ASSERT_TRUE(ended) << "the wait outlived the servicing of the context";
  EXPECT_FALSE(answer.get());
  drain_default_context();  // a later loop finds the given-up task and skips it
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tessal::shell
