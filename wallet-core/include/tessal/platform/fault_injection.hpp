// Test seam of the platform layer: lets a test make chosen OS calls (and the
// libcrypto digest behind the domain hash) fail.
// Only the test programs' form of the platform calls asks it (compiled with
// TESSAL_TEST_SEAMS, modules/platform_calls.cmake); the shipped program links
// the other form, which carries none of this and goes straight to the OS.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace tessal::platform {

enum class PlatformCall : std::uint8_t {
  Random,
  CreateNew,
  OpenRead,
  Read,
  Write,
  Flush,
  Close,
  Rename,
  RenameNoReplace,
  SyncDirectory,
  Remove,
  Link,
  Canonicalize,
  Exists,
  Size,
  DigestFetch,  // libcrypto's SHA3-384 lookup (the error code is not used)
  Digest,       // one domain hash (the error code is not used)
};

// Asked by each platform function before it calls the OS: an error code
// (an errno value here) to report instead, or nothing to go ahead.
[[nodiscard]] std::optional<int> injected_failure(PlatformCall call) noexcept;

// While alive, the `skip`-th and following calls of `call` (counting from 0),
// `count` of them, fail with `error_code`. One plan at a time; not for product code.
class ScopedFault {
 public:
  ScopedFault(PlatformCall call, int error_code, int skip = 0, int count = 1);
  ~ScopedFault();
  ScopedFault(const ScopedFault&) = delete;
  ScopedFault& operator=(const ScopedFault&) = delete;

  // How many calls of the planned kind were seen so far.
  [[nodiscard]] int calls_seen() const;
};

// While alive, runs `action` just before the `skip`-th call of `call` (counting
// from 0) goes to the OS, once; the call itself then goes ahead. It shares the
// one plan with ScopedFault, so a test can change the disk between two steps.
// The action runs on the calling thread and must not throw.
class ScopedCallAction {
 public:
  ScopedCallAction(PlatformCall call, std::function<void()> action, int skip = 0);
  ~ScopedCallAction();
  ScopedCallAction(const ScopedCallAction&) = delete;
  ScopedCallAction& operator=(const ScopedCallAction&) = delete;

  // How many calls of the planned kind were seen so far.
  [[nodiscard]] int calls_seen() const;
};

}  // namespace tessal::platform
