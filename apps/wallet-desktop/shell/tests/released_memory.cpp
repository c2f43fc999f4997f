/*
 * Replaces the global operator new and operator delete so that every release passes through
 * release(). While a ReleasedMemoryWatch has stored a secret pointer in the shared atomics,
 * release() searches the freed block for the secret with memmem and counts each hit in with_secret
 * before calling free. The watch's constructor resets the count and stores the size before the
 * pointer, so a release that sees the new pointer also sees its size. The destructor clears only
 * the pointer, which ends the search.
 */
#include "released_memory.hpp"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Null means no watch is active, and release() then skips the search entirely.
std::atomic<const char*> watched_secret{nullptr};
std::atomic<std::size_t> watched_size{0};
std::atomic<std::size_t> with_secret{0};

void* allocate(std::size_t size) {
  // A zero-size request still gets a distinct one-byte block, because operator new must return a
  // unique non-null pointer.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc takes a size that is a multiple of the alignment. For example, 10 bytes at
  // alignment 16 round up to 16, and 0 rounds to 0, so the next line asks for one whole alignment
  // (16) instead.
  const std::size_t rounded = (size + align - 1) / align * align;
  if (void* block = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return block;
  throw std::bad_alloc();
}

void release(void* block) noexcept {
  if (block == nullptr) return;
  if (const char* secret = watched_secret.load()) {
    const std::size_t size = watched_size.load();
    // malloc_usable_size can exceed the requested size, so leftover bytes past the object but
    // still inside the block are searched too.
    if (::memmem(block, ::malloc_usable_size(block), secret, size) != nullptr) with_secret.fetch_add(1);
  }
  std::free(block);
}

}  // namespace

// Replacements of the global allocation functions for this test program; the
// library's nothrow forms call these.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocate_aligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocate_aligned(size, alignment); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release(block); }

namespace tessal::test {

ReleasedMemoryWatch::ReleasedMemoryWatch(std::string_view secret) noexcept {
  // The size is stored before the pointer because release() loads the pointer first and only then
  // reads the size.
  with_secret = 0;
  watched_size = secret.size();
  watched_secret = secret.data();
}

// Clearing the pointer alone stops the search; the old size is never read while the pointer is
// null.
ReleasedMemoryWatch::~ReleasedMemoryWatch() { watched_secret = nullptr; }

std::size_t ReleasedMemoryWatch::blocks_with_secret() const noexcept { return with_secret.load(); }

}  // namespace tessal::test
