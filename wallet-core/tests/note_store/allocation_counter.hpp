// Counts global operator new calls made on this thread while a scope is alive,
// to show that an operation refuses its input before allocating anything, and
// keeps the largest block asked for, to show what an operation reserves.
#pragma once

#include <cstddef>

namespace tessal::test {

class AllocationCounter {
 public:
  AllocationCounter() noexcept;
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  [[nodiscard]] std::size_t count() const noexcept;
  [[nodiscard]] std::size_t largest() const noexcept;
};

}  // namespace tessal::test
