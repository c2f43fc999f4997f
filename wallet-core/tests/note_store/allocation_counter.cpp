/*
 * Replaces the global operator new and delete for this test program so that, while an
 * AllocationCounter is alive on the current thread, each call to the plain operator new or new[]
 * adds one to a thread-local count and raises a thread-local largest size when exceeded. The
 * constructor zeroes both totals before it turns counting on, and the destructor turns counting
 * off. Every block comes from malloc and goes back through free.
 */
#include "allocation_counter.hpp"

#include <cstdlib>
#include <new>

namespace {

thread_local bool counting = false;
thread_local std::size_t allocations = 0;
thread_local std::size_t largest_block = 0;

void* allocate(std::size_t size) {
  if (counting) {
    ++allocations;
    if (size > largest_block) largest_block = size;
  }
  // A zero-byte request asks malloc for one byte, since malloc(0) may return null and a null here
  // is treated as failure.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace

// Replacements of the global allocation functions for this test program; the
// nothrow forms of the library call these.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace tessal::test {

AllocationCounter::AllocationCounter() noexcept {
  // The totals are reset before counting starts, so each counter reports only what was allocated
  // during its own life.
  allocations = 0;
  largest_block = 0;
  counting = true;
}

AllocationCounter::~AllocationCounter() { counting = false; }

std::size_t AllocationCounter::count() const noexcept { return allocations; }

std::size_t AllocationCounter::largest() const noexcept { return largest_block; }

}  // namespace tessal::test
