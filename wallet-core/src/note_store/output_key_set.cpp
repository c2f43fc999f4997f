/*
 * Keeps a set of output keys in an open-addressed hash table with linear probing, hashed with
 * SipHash-1-3 under keys drawn when each set is constructed. reserve sizes the table to a power of
 * two and rehashes every occupied slot into it. insert grows the table before adding once the
 * reserved capacity would be exceeded, and lookups stop at the matching key or the first empty
 * slot.
 */
#include "tessal/core/output_key_set.hpp"

#include <bit>
#include <chrono>
#include <new>
#include <random>

#include "tessal/core/bytes.hpp"

namespace tessal {
namespace {

// SipHash-1-3 (one compression round, three finalization rounds).
class SipHash13 {
 public:
  SipHash13(std::uint64_t key0, std::uint64_t key1) noexcept
      : v0_(key0 ^ 0x736f6d6570736575ULL),
        v1_(key1 ^ 0x646f72616e646f6dULL),
        v2_(key0 ^ 0x6c7967656e657261ULL),
        v3_(key1 ^ 0x7465646279746573ULL) {}

  void absorb(std::uint64_t word) noexcept {
    v3_ ^= word;
    round();
    v0_ ^= word;
  }

  // The 0xff xor and three rounds make the finalization; the four state words are then folded into
  // one 64-bit result.
  [[nodiscard]] std::uint64_t finish() noexcept {
    v2_ ^= 0xff;
    round();
    round();
    round();
    return v0_ ^ v1_ ^ v2_ ^ v3_;
  }

 private:
  void round() noexcept {
    v0_ += v1_;
    v1_ = std::rotl(v1_, 13);
    v1_ ^= v0_;
    v0_ = std::rotl(v0_, 32);
    v2_ += v3_;
    v3_ = std::rotl(v3_, 16);
    v3_ ^= v2_;
    v0_ += v3_;
    v3_ = std::rotl(v3_, 21);
    v3_ ^= v0_;
    v2_ += v1_;
    v1_ = std::rotl(v1_, 17);
    v1_ ^= v2_;
    v2_ = std::rotl(v2_, 32);
  }

  std::uint64_t v0_, v1_, v2_, v3_;
};

[[nodiscard]] std::uint64_t load_le64(const std::uint8_t* in) noexcept {
  std::uint64_t value = 0;
  // Reads eight bytes as a little-endian word: byte 0 becomes the lowest byte.
  for (int i = 7; i >= 0; --i) value = (value << 8) | in[i];
  return value;
}

[[nodiscard]] std::uint64_t splitmix64(std::uint64_t& state) noexcept {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Hasher keys protect only against crafted collisions; they guard no secret,
// so when the system's random device is unusable a clock-derived key serves.
void draw_hasher_keys(std::uint64_t& key0, std::uint64_t& key1, const void* salt) noexcept {
  try {
    std::random_device device;
    key0 = (static_cast<std::uint64_t>(device()) << 32) | device();
    key1 = (static_cast<std::uint64_t>(device()) << 32) | device();
    return;
  } catch (...) {
  }
  // The fallback state mixes the clock, the set's address and a per-thread counter, so two sets
  // built in the same clock tick on one thread still get different keys.
  static thread_local std::uint64_t counter = 0;
  std::uint64_t state = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                        reinterpret_cast<std::uintptr_t>(salt) ^ (++counter << 48);
  key0 = splitmix64(state);
  key1 = splitmix64(state);
}

constexpr std::size_t kMinimumSlots = 16;

}  // namespace

OutputKeySet::OutputKeySet() noexcept { draw_hasher_keys(key0_, key1_, this); }

OutputKeySet::OutputKeySet(OutputKeySet&& other) noexcept
    : key0_(other.key0_), key1_(other.key1_), slots_(std::move(other.slots_)), size_(other.size_) {
  // The moved-from set is left empty, so contains() on it returns false and a later insert() grows
  // it from scratch.
  other.slots_.clear();
  other.size_ = 0;
}

OutputKeySet& OutputKeySet::operator=(OutputKeySet&& other) noexcept {
  if (this != &other) {
    key0_ = other.key0_;
    key1_ = other.key1_;
    slots_ = std::move(other.slots_);
    size_ = other.size_;
    other.slots_.clear();
    other.size_ = 0;
  }
  return *this;
}

std::uint64_t OutputKeySet::hash(const OutputKey& key) const noexcept {
  SipHash13 hasher(key0_, key1_);
  for (std::size_t offset = 0; offset < key.output_id.size(); offset += 8) {
    hasher.absorb(load_le64(key.output_id.data() + offset));
  }
  // The four index bytes go big-endian into the front of the final word, and the message length
  // sits in its top byte, as SipHash's length padding places it.
  std::uint8_t tail[8] = {};
  store_be32(tail, key.output_index);
  tail[7] = 36;  // message length in bytes
  hasher.absorb(load_le64(tail));
  return hasher.finish();
}

// The slot holding `key`, or the empty slot where it belongs. Never loops
// forever: the table is at most half full.
std::size_t OutputKeySet::find_slot(const OutputKey& key) const noexcept {
  // The mask works only because reserve sizes the table to a power of two; callers make sure
  // slots_ is not empty first.
  const std::size_t mask = slots_.size() - 1;
  std::size_t index = static_cast<std::size_t>(hash(key)) & mask;
  while (slots_[index].occupied && !(slots_[index].key == key)) index = (index + 1) & mask;
  return index;
}

Expected<void, OutputKeySetError> OutputKeySet::reserve(std::size_t count) noexcept {
  if (count <= reserved()) return {};
  std::size_t wanted = kMinimumSlots;
  while (wanted / 2 < count) wanted *= 2;
  std::vector<Slot> grown;
  try {
    grown.resize(wanted);
  } catch (const std::bad_alloc&) {
    return fail(OutputKeySetError::AllocationFailed);
  } catch (const std::length_error&) {
    return fail(OutputKeySetError::AllocationFailed);
  }
  // After the swap, grown holds the old slots, and their occupied keys are rehashed into the new
  // table.
  grown.swap(slots_);
  for (const Slot& slot : grown) {
    if (slot.occupied) slots_[find_slot(slot.key)] = slot;
  }
  return {};
}

Expected<InsertOutcome, OutputKeySetError> OutputKeySet::insert(const OutputKey& key) noexcept {
  if (!slots_.empty() && slots_[find_slot(key)].occupied) return InsertOutcome::AlreadyPresent;
  if (size_ + 1 > reserved()) {
    // Grows to twice the current size, or to 8 while the set is small; the slot is looked up again
    // below because rehashing moves keys.
    if (auto grown = reserve(size_ < kMinimumSlots / 2 ? kMinimumSlots / 2 : size_ * 2); !grown) {
      return fail(grown.error());
    }
  }
  Slot& slot = slots_[find_slot(key)];
  slot.key = key;
  slot.occupied = true;
  ++size_;
  return InsertOutcome::Inserted;
}

bool OutputKeySet::contains(const OutputKey& key) const noexcept {
  return !slots_.empty() && slots_[find_slot(key)].occupied;
}

}  // namespace tessal
