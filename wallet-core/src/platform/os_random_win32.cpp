// Windows side of the random source: ProcessPrng from bcryptprimitives.dll,
// loaded at run time. There is no other source: where ProcessPrng is absent
// the draw fails.
#include <windows.h>

#include <atomic>

#include "platform/process_prng.hpp"
#include "tessal/platform/os_random.hpp"

#ifdef TESSAL_TEST_SEAMS
#include "platform/random_script.hpp"
#include "tessal/platform/fault_injection.hpp"
#endif

namespace tessal::platform {
namespace {

using ProcessPrngFunction = BOOL(WINAPI*)(PBYTE data, SIZE_T length);

ProcessPrngFunction load_process_prng() noexcept {
  // Only from the system folder: a DLL of that name beside the program is never taken.
  HMODULE module = ::LoadLibraryExW(L"bcryptprimitives.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return nullptr;
  // The module stays loaded for the life of the process.
  return reinterpret_cast<ProcessPrngFunction>(
      reinterpret_cast<void (*)()>(::GetProcAddress(module, "ProcessPrng")));
}

ProcessPrngFunction process_prng() noexcept {
  static const ProcessPrngFunction function = load_process_prng();
  return function;
}

#ifdef TESSAL_TEST_SEAMS
std::atomic<windows::RandomFill> test_fill{nullptr};
#endif

}  // namespace

namespace windows {

bool process_prng_present() noexcept { return process_prng() != nullptr; }

#ifdef TESSAL_TEST_SEAMS
RandomFill set_random_fill_for_tests(RandomFill fill) noexcept { return test_fill.exchange(fill); }
#endif

}  // namespace windows

Expected<void, RandomError> fill_os_random(std::span<std::uint8_t> out) noexcept {
#ifdef TESSAL_TEST_SEAMS
  // Test programs only: a planned failure, the thread's scripted bytes, then
  // the test's fill in place of ProcessPrng.
  if (injected_failure(PlatformCall::Random)) return fail(RandomError::Unavailable);
  if (const ScriptedDraw scripted = draw_from_script(out); scripted != ScriptedDraw::NoScript) {
    if (scripted == ScriptedDraw::Exhausted) return fail(RandomError::Unavailable);
    return {};
  }
  if (const windows::RandomFill fill = test_fill.load()) {
    if (fill(out.data(), out.size()) == 0) return fail(RandomError::Unavailable);
    return {};
  }
#endif
  // One request for the whole buffer.
  const ProcessPrngFunction function = process_prng();
  if (function == nullptr || function(out.data(), out.size()) == FALSE) return fail(RandomError::Unavailable);
  return {};
}

}  // namespace tessal::platform
