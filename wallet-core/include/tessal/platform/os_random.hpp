// The operating system's random source (getrandom here, ProcessPrng on Windows).
#pragma once

#include <cstdint>
#include <span>

#include "tessal/core/expected.hpp"

namespace tessal::platform {

enum class RandomError { Unavailable };

// Fills `out` in one request; no other source and no retry beyond interrupted calls.
[[nodiscard]] Expected<void, RandomError> fill_os_random(std::span<std::uint8_t> out) noexcept;

}  // namespace tessal::platform
