/*
 * Fills a buffer from the kernel with getrandom, looping until every byte is set. Builds with
 * TESSAL_TEST_SEAMS first let a planned failure or the thread's scripted bytes take the kernel's
 * place.
 */
#include <sys/random.h>

#include <cerrno>

#include "tessal/platform/os_random.hpp"

#ifdef TESSAL_TEST_SEAMS
#include "platform/random_script.hpp"
#include "tessal/platform/fault_injection.hpp"
#endif

namespace tessal::platform {

Expected<void, RandomError> fill_os_random(std::span<std::uint8_t> out) noexcept {
#ifdef TESSAL_TEST_SEAMS
  // Test programs only: a planned failure, then the thread's scripted bytes.
  if (injected_failure(PlatformCall::Random)) return fail(RandomError::Unavailable);
  if (const ScriptedDraw scripted = draw_from_script(out); scripted != ScriptedDraw::NoScript) {
    if (scripted == ScriptedDraw::Exhausted) return fail(RandomError::Unavailable);
    return {};
  }
#endif
  std::size_t filled = 0;
  while (filled < out.size()) {
    // getrandom may return fewer bytes than asked, so the next request starts at `filled`. EINTR
    // retries; any other error fails the whole fill.
    const ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(RandomError::Unavailable);
    }
    filled += static_cast<std::size_t>(got);
  }
  return {};
}

}  // namespace tessal::platform
