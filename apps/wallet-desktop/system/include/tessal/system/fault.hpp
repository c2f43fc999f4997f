// Faults: an unrecoverable error of one thread. `panic` runs the process-wide
// hook on the raising thread, then unwinds with `FaultUnwind`, which only a
// thread or job boundary catches. Nothing else in the program throws on purpose.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#if !defined(__clang__)
#include <source_location>
#endif

namespace tessal::system {

// Where a fault was raised. A small stand-in for std::source_location, which
// the clang/libstdc++ pair of the fuzz builds lacks.
struct SourceLocation {
  const char* file = "";
  unsigned line = 0;
  unsigned column = 0;

#if defined(__clang__)
  static constexpr SourceLocation current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                          unsigned column = __builtin_COLUMN()) noexcept {
    return SourceLocation{file, line, column};
  }
#else
  static constexpr SourceLocation current(std::source_location here = std::source_location::current()) noexcept {
    return SourceLocation{here.file_name(), here.line(), here.column()};
  }
#endif
};

// What a hook is told. The payload is a text, or nothing when the fault came
// from a value that is no text (an escaped exception of an unknown type).
struct FaultInfo {
  SourceLocation location;
  std::optional<std::string> payload;
};

// "panicked at file:line:column" and, for a text payload, ":\n" and the text.
[[nodiscard]] std::string describe_fault(const FaultInfo& info);

using FaultHook = std::function<void(const FaultInfo&)>;

// Replaces the process-wide hook and returns the one it replaces, so a new
// hook can call its predecessor first. The initial hook writes the description
// to standard error.
FaultHook take_fault_hook();
void set_fault_hook(FaultHook hook);

// Runs the hook for `info` on this thread (used by `panic` and by boundaries
// that catch an exception nobody meant to throw).
void run_fault_hook(const FaultInfo& info) noexcept;

// The unwinding carrier. Deliberately not derived from std::exception so that
// no ordinary `catch (const std::exception&)` swallows it.
class FaultUnwind {
 public:
  explicit FaultUnwind(std::shared_ptr<const FaultInfo> info) noexcept : info_(std::move(info)) {}
  [[nodiscard]] const FaultInfo& info() const noexcept { return *info_; }

 private:
  std::shared_ptr<const FaultInfo> info_;
};

[[noreturn]] void panic(std::string message, SourceLocation location = SourceLocation::current());

// For boundaries: turns the exception in flight into a fault (running the hook
// unless it already ran, which is the case for FaultUnwind).
void report_escaped_exception(std::exception_ptr error) noexcept;

}  // namespace tessal::system
