#include "tessal/core/secure_memory.hpp"

namespace tessal {

void secure_wipe(void* data, std::size_t size) noexcept {
  if (data == nullptr) return;
  volatile std::uint8_t* bytes = static_cast<volatile std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
  // Keep the stores ordered before any free that follows.
  __asm__ __volatile__("" : : "r"(data) : "memory");
}

}  // namespace tessal
