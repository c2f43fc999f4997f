#include "tessal/platform/fault_injection.hpp"

#include <atomic>
#include <mutex>

namespace tessal::platform {
namespace {

struct FaultPlan {
  PlatformCall call{};
  int error_code = 0;
  int skip = 0;
  int count = 0;
  int seen = 0;
};

std::atomic<bool> plan_active{false};
std::mutex plan_mutex;
FaultPlan plan;

}  // namespace

std::optional<int> injected_failure(PlatformCall call) noexcept {
  if (!plan_active.load(std::memory_order_acquire)) return std::nullopt;
  std::lock_guard lock(plan_mutex);
  if (!plan_active.load(std::memory_order_relaxed) || plan.call != call) return std::nullopt;
  const int index = plan.seen++;
  if (index >= plan.skip && index < plan.skip + plan.count) return plan.error_code;
  return std::nullopt;
}

ScopedFault::ScopedFault(PlatformCall call, int error_code, int skip, int count) {
  std::lock_guard lock(plan_mutex);
  plan = FaultPlan{call, error_code, skip, count, 0};
  plan_active.store(true, std::memory_order_release);
}

ScopedFault::~ScopedFault() {
  std::lock_guard lock(plan_mutex);
  plan_active.store(false, std::memory_order_release);
  plan = FaultPlan{};
}

int ScopedFault::calls_seen() const {
  std::lock_guard lock(plan_mutex);
  return plan.seen;
}

}  // namespace tessal::platform
