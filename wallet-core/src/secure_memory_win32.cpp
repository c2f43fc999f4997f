// Windows side of the wipes: SecureZeroMemory is a store the compiler may not remove.
#include <windows.h>

#include "tessal/core/secure_memory.hpp"

namespace tessal {

void secure_wipe(void* data, std::size_t size) noexcept {
  if (data == nullptr || size == 0) return;
  ::SecureZeroMemory(data, size);
}

void wipe_secret_32(std::span<std::uint8_t, 32> secret) noexcept {
  volatile std::uint8_t* bytes = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i) bytes[i] = 0;
  __asm__ __volatile__("" : : "r"(secret.data()) : "memory");
}

}  // namespace tessal
