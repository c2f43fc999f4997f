// Wiping secrets: stores the optimiser may not remove, an allocator that wipes
// every block it frees, and owning secret types that cannot be copied by accident.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tessal {

// Overwrites `size` bytes with zero, with stores the optimiser may not remove.
void secure_wipe(void* data, std::size_t size) noexcept;

inline void secure_wipe(std::span<std::uint8_t> bytes) noexcept {
  secure_wipe(bytes.data(), bytes.size());
}

// Wipes a 32-byte secret (a seed or a derived key), one byte at a time
// through a volatile pointer.
void wipe_secret_32(std::span<std::uint8_t, 32> secret) noexcept;

// Allocator whose deallocate wipes the whole block first, so a container that
// grows or shrinks never leaves a stale copy of its content in freed memory.
template <class T>
struct SecureAllocator {
  using value_type = T;

  SecureAllocator() noexcept = default;
  template <class U>
  SecureAllocator(const SecureAllocator<U>&) noexcept {}

  [[nodiscard]] T* allocate(std::size_t count) { return std::allocator<T>{}.allocate(count); }
  void deallocate(T* pointer, std::size_t count) noexcept {
    secure_wipe(pointer, count * sizeof(T));
    std::allocator<T>{}.deallocate(pointer, count);
  }

  template <class U>
  bool operator==(const SecureAllocator<U>&) const noexcept {
    return true;
  }
};

using SecureBytes = std::vector<std::uint8_t, SecureAllocator<std::uint8_t>>;
using SecureString = std::basic_string<char, std::char_traits<char>, SecureAllocator<char>>;

// A fixed-size secret that wipes itself on destruction. Copying is a compile
// error; `clone()` makes the rare deliberate copy visible, and a move wipes the source.
template <std::size_t N>
class SecretArray {
 public:
  static constexpr std::size_t size_bytes = N;

  SecretArray() noexcept = default;
  explicit SecretArray(std::span<const std::uint8_t, N> bytes) noexcept {
    for (std::size_t i = 0; i < N; ++i) bytes_[i] = bytes[i];
  }
  ~SecretArray() { secure_wipe(bytes_.data(), N); }

  SecretArray(const SecretArray&) = delete;
  SecretArray& operator=(const SecretArray&) = delete;
  SecretArray(SecretArray&& other) noexcept : bytes_(other.bytes_) { other.wipe(); }
  SecretArray& operator=(SecretArray&& other) noexcept {
    if (this != &other) {
      bytes_ = other.bytes_;
      other.wipe();
    }
    return *this;
  }

  [[nodiscard]] SecretArray clone() const noexcept { return SecretArray(std::span<const std::uint8_t, N>(bytes_)); }
  void wipe() noexcept { secure_wipe(bytes_.data(), N); }

  [[nodiscard]] std::span<std::uint8_t, N> bytes() noexcept { return bytes_; }
  [[nodiscard]] std::span<const std::uint8_t, N> bytes() const noexcept { return bytes_; }
  [[nodiscard]] std::uint8_t* data() noexcept { return bytes_.data(); }
  [[nodiscard]] const std::uint8_t* data() const noexcept { return bytes_.data(); }

 private:
  std::array<std::uint8_t, N> bytes_{};
};

// Runs a wipe when a scope ends, on every path (early return or exception).
template <class F>
class WipeGuard {
 public:
  explicit WipeGuard(F wipe) noexcept : wipe_(std::move(wipe)) {}
  ~WipeGuard() { wipe_(); }
  WipeGuard(const WipeGuard&) = delete;
  WipeGuard& operator=(const WipeGuard&) = delete;

 private:
  F wipe_;
};

}  // namespace tessal
