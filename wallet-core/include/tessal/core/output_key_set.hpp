// The set of (output id, output index) pairs that finds duplicate notes.
//
// Open addressing with linear probing over one slot array, hashed with
// SipHash-1-3 under a key drawn at random for each set, so input crafted to
// collide on one machine does not collide on another. `insert` within the room
// taken by `reserve` never allocates; beyond it, it grows the set first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tessal/core/expected.hpp"
#include "tessal/core/private_note.hpp"

namespace tessal {

struct OutputKey {
  OutputId output_id{};
  std::uint32_t output_index = 0;

  friend bool operator==(const OutputKey&, const OutputKey&) = default;
  friend auto operator<=>(const OutputKey&, const OutputKey&) = default;
};

[[nodiscard]] inline OutputKey output_key_of(const PrivateNote& note) noexcept {
  return {note.output_id, note.output_index};
}

enum class OutputKeySetError : std::uint8_t { AllocationFailed };

enum class InsertOutcome : std::uint8_t { Inserted, AlreadyPresent };

class OutputKeySet {
 public:
  // An empty set with fresh random hasher keys; allocates nothing.
  OutputKeySet() noexcept;
  // A moved-from set is empty and keeps working.
  OutputKeySet(OutputKeySet&& other) noexcept;
  OutputKeySet& operator=(OutputKeySet&& other) noexcept;
  OutputKeySet(const OutputKeySet&) = delete;
  OutputKeySet& operator=(const OutputKeySet&) = delete;
  ~OutputKeySet() = default;

  // Makes room for `count` keys in all; existing keys are kept. On failure
  // the set is unchanged.
  [[nodiscard]] Expected<void, OutputKeySetError> reserve(std::size_t count) noexcept;

  // Adds the key unless present. Allocates only when the reserved room is
  // full; if that fails, the set is unchanged.
  [[nodiscard]] Expected<InsertOutcome, OutputKeySetError> insert(const OutputKey& key) noexcept;
  [[nodiscard]] bool contains(const OutputKey& key) const noexcept;

  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] std::size_t reserved() const noexcept { return slots_.size() / 2; }

 private:
  struct Slot {
    OutputKey key;
    bool occupied = false;
  };

  [[nodiscard]] std::uint64_t hash(const OutputKey& key) const noexcept;
  [[nodiscard]] std::size_t find_slot(const OutputKey& key) const noexcept;

  std::uint64_t key0_ = 0;
  std::uint64_t key1_ = 0;
  std::vector<Slot> slots_;  // a power of two in length, at most half full
  std::size_t size_ = 0;
};

}  // namespace tessal
