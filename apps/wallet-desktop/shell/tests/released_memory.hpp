// Searches the memory this test program gives back through the global
// operator delete for a secret, to show that a path wiped what it released.
// Linked only into a program of its own: it replaces the global allocation
// functions, which takes the sanitizer's own new/delete checks out of that
// program.
#pragma once

#include <cstddef>
#include <string_view>

namespace tessal::test {

// While one lives, every block released through operator delete, on any
// thread, is searched over its whole usable size for `secret` before it goes
// back to malloc. The secret's own buffer must outlive the watch. One watch at
// a time.
class ReleasedMemoryWatch {
 public:
  explicit ReleasedMemoryWatch(std::string_view secret) noexcept;
  ~ReleasedMemoryWatch();
  ReleasedMemoryWatch(const ReleasedMemoryWatch&) = delete;
  ReleasedMemoryWatch& operator=(const ReleasedMemoryWatch&) = delete;

  // Blocks released so far that held the whole secret somewhere.
  [[nodiscard]] std::size_t blocks_with_secret() const noexcept;
};

}  // namespace tessal::test
