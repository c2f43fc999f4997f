// Internal to the wallet core and its tests (not an installed header): while
// a script is alive, the random source hands this thread the script's bytes in
// order instead of the operating system's. The fixed-bytes file tests seal with
// known salts and nonces through it. Only the test programs' form of the random
// source asks it (TESSAL_TEST_SEAMS); the shipped program has none of it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tessal::platform {

class ScopedRandomScript {
 public:
  explicit ScopedRandomScript(std::vector<std::uint8_t> bytes);
  ~ScopedRandomScript();
  ScopedRandomScript(const ScopedRandomScript&) = delete;
  ScopedRandomScript& operator=(const ScopedRandomScript&) = delete;

  // Bytes not yet handed out.
  [[nodiscard]] std::size_t remaining() const noexcept;
};

enum class ScriptedDraw : std::uint8_t {
  NoScript,   // draw from the operating system
  Filled,     // `out` holds the script's next bytes
  Exhausted,  // the script has fewer bytes left than asked: the draw fails
};

// Asked by the random source first.
[[nodiscard]] ScriptedDraw draw_from_script(std::span<std::uint8_t> out) noexcept;

}  // namespace tessal::platform
