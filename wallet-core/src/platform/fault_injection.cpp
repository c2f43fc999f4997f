/*
 * Lets tests plan one platform-call failure or action at a time, and script random bytes per
 * thread. A ScopedFault or ScopedCallAction installs the single shared plan under a mutex, and its
 * destructor clears it, so a newer scope replaces an older one. injected_failure counts calls to
 * the planned call and acts only on those in the window from skip to skip plus count.
 * ScopedRandomScript fills a thread_local script that draw_from_script hands out in order.
 */
#include "tessal/platform/fault_injection.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

#include "platform/random_script.hpp"

namespace tessal::platform {
namespace {

struct FaultPlan {
  PlatformCall call{};
  int error_code = 0;
  int skip = 0;
  int count = 0;
  // Index of the next matching call. With skip 2 and count 1, calls 0 and 1 pass, call 2 is hit,
  // and every later call passes.
  int seen = 0;
  std::function<void()> action;  // set for a ScopedCallAction: run, then go ahead
};

struct RandomScript {
  bool active = false;
  std::vector<std::uint8_t> bytes;
  std::size_t next = 0;
};

thread_local RandomScript random_script;

// Read without the lock so that calls made while no plan is set never touch the mutex.
std::atomic<bool> plan_active{false};
std::mutex plan_mutex;
FaultPlan plan;

void clear_plan() {
  std::lock_guard lock(plan_mutex);
  plan_active.store(false, std::memory_order_release);
  plan = FaultPlan{};
}

int seen_calls() {
  std::lock_guard lock(plan_mutex);
  return plan.seen;
}

}  // namespace

std::optional<int> injected_failure(PlatformCall call) noexcept {
  if (!plan_active.load(std::memory_order_acquire)) return std::nullopt;
  std::function<void()> action;
  {
    std::lock_guard lock(plan_mutex);
    // Checked again under the lock because clear_plan may have run after the first load. Calls to
    // other PlatformCall values are not counted.
    if (!plan_active.load(std::memory_order_relaxed) || plan.call != call) return std::nullopt;
    const int index = plan.seen++;
    if (index < plan.skip || index >= plan.skip + plan.count) return std::nullopt;
    // A fault plan returns its error code. An action plan copies the action out so it runs once
    // the lock is released, and the call itself then goes ahead.
    if (!plan.action) return plan.error_code;
    action = plan.action;
  }
  // Outside the lock: the action may itself use the file calls.
  action();
  return std::nullopt;
}

ScopedFault::ScopedFault(PlatformCall call, int error_code, int skip, int count) {
  std::lock_guard lock(plan_mutex);
  plan = FaultPlan{call, error_code, skip, count, 0, {}};
  plan_active.store(true, std::memory_order_release);
}

ScopedFault::~ScopedFault() { clear_plan(); }

int ScopedFault::calls_seen() const { return seen_calls(); }

ScopedCallAction::ScopedCallAction(PlatformCall call, std::function<void()> action, int skip) {
  std::lock_guard lock(plan_mutex);
  plan = FaultPlan{call, 0, skip, 1, 0, std::move(action)};
  plan_active.store(true, std::memory_order_release);
}

ScopedCallAction::~ScopedCallAction() { clear_plan(); }

int ScopedCallAction::calls_seen() const { return seen_calls(); }

ScopedRandomScript::ScopedRandomScript(std::vector<std::uint8_t> bytes) {
  random_script = RandomScript{true, std::move(bytes), 0};
}

ScopedRandomScript::~ScopedRandomScript() { random_script = RandomScript{}; }

std::size_t ScopedRandomScript::remaining() const noexcept {
  // Bytes not yet drawn. This is 0 once the scope has ended, because the script is reset to empty.
  return random_script.bytes.size() - random_script.next;
}

ScriptedDraw draw_from_script(std::span<std::uint8_t> out) noexcept {
  if (!random_script.active) return ScriptedDraw::NoScript;
  // A draw larger than what is left fails as Exhausted and consumes nothing. For example, with 3
  // bytes left, a 4-byte request leaves `next` unchanged.
  if (random_script.bytes.size() - random_script.next < out.size()) return ScriptedDraw::Exhausted;
  const auto start = random_script.bytes.begin() + static_cast<std::ptrdiff_t>(random_script.next);
  std::copy(start, start + static_cast<std::ptrdiff_t>(out.size()), out.begin());
  random_script.next += out.size();
  return ScriptedDraw::Filled;
}

}  // namespace tessal::platform
