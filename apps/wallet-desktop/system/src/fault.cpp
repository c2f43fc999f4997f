/*
 * Keeps one process-wide hook behind a mutex and runs it for faults. `panic` builds a shared
 * FaultInfo, runs the hook on the raising thread, then throws a FaultUnwind that carries the same
 * info. Boundaries hand caught exceptions to `report_escaped_exception`, which runs the hook for
 * anything but a FaultUnwind. The hook is copied under the lock but called outside it.
 */
#include "tessal/system/fault.hpp"

#include <cstdio>
#include <mutex>
#include <typeinfo>

namespace tessal::system {
namespace {

void write_to_standard_error(const FaultInfo& info) {
  const std::string text = describe_fault(info) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

std::mutex hook_mutex;
FaultHook& installed_hook() {
  // A function-local static, so the default hook is in place on first use, whenever that happens.
  static FaultHook hook = write_to_standard_error;
  return hook;
}

}  // namespace

std::string describe_fault(const FaultInfo& info) {
  std::string text = "panicked at ";
  text += info.location.file;
  text += ":" + std::to_string(info.location.line) + ":" + std::to_string(info.location.column);
  if (info.payload) {
    text += ":\n";
    text += *info.payload;
  }
  return text;
}

FaultHook take_fault_hook() {
  std::lock_guard lock(hook_mutex);
  // Moving out leaves the slot empty, so the default goes back at once; a taker that never calls
  // set_fault_hook leaves standard-error output in place.
  FaultHook previous = std::move(installed_hook());
  installed_hook() = write_to_standard_error;
  return previous;
}

void set_fault_hook(FaultHook hook) {
  std::lock_guard lock(hook_mutex);
  installed_hook() = std::move(hook);
}

void run_fault_hook(const FaultInfo& info) noexcept {
  FaultHook hook;
  {
    std::lock_guard lock(hook_mutex);
    // A copy, so the hook runs without the lock: a hook that calls set_fault_hook or
    // take_fault_hook would otherwise deadlock on this non-recursive mutex.
    hook = installed_hook();
  }
  try {
    if (hook) hook(info);
  } catch (...) {
    // A hook that fails must not turn one fault into a second one.
  }
}

void panic(std::string message, SourceLocation location) {
  auto info = std::make_shared<const FaultInfo>(FaultInfo{location, std::move(message)});
  run_fault_hook(*info);
  throw FaultUnwind(std::move(info));
}

void report_escaped_exception(std::exception_ptr error) noexcept {
  if (!error) return;
  try {
    std::rethrow_exception(error);
  } catch (const FaultUnwind&) {
    // The hook already ran when the fault was raised.
  } catch (const std::exception& exception) {
    // SourceLocation::current() here records this line of fault.cpp, not where the exception was
    // thrown.
    run_fault_hook(FaultInfo{SourceLocation::current(), std::string(exception.what())});
  } catch (...) {
    run_fault_hook(FaultInfo{SourceLocation::current(), std::nullopt});
  }
}

}  // namespace tessal::system
