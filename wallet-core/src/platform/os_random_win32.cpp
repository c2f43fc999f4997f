// Windows side of the random source: ProcessPrng from bcryptprimitives.dll,
// loaded at run time. There is no other source: where ProcessPrng is absent
// the draw fails.
#include <windows.h>

#include <atomic>

#include "platform/process_prng.hpp"
#include "tessal/platform/fault_injection.hpp"
#include "tessal/platform/os_random.hpp"
#include "platform/random_script.hpp"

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

std::atomic<windows::RandomFill> test_fill{nullptr};

}  // namespace

namespace windows {

bool process_prng_present() noexcept { return process_prng() != nullptr; }

RandomFill set_random_fill_for_tests(RandomFill fill) noexcept { return test_fill.exchange(fill); }

}  // namespace windows

Expected<void, RandomError> fill_os_random(std::span<std::uint8_t> out) noexcept {
  if (injected_failure(PlatformCall::Random)) return fail(RandomError::Unavailable);
  if (const ScriptedDraw scripted = draw_from_script(out); scripted != ScriptedDraw::NoScript) {
    if (scripted == ScriptedDraw::Exhausted) return fail(RandomError::Unavailable);
    return {};
  }
  // One request for the whole buffer.
  if (const windows::RandomFill fill = test_fill.load()) {
    if (fill(out.data(), out.size()) == 0) return fail(RandomError::Unavailable);
    return {};
  }
  const ProcessPrngFunction function = process_prng();
  if (function == nullptr || function(out.data(), out.size()) == FALSE) return fail(RandomError::Unavailable);
  return {};
}

}  // namespace tessal::platform
