// Keccak-f[1600] and the sponge construction over it.
//
// References:
//   FIPS 202, Section 3.2 (the step mappings theta, rho, pi, chi, iota; Algorithms 1-7)
//   FIPS 202, Section 4 and Algorithm 8 (the sponge), Section 5.1 (pad10*1)
//   FIPS 202, Section 6 (SHA3-256, SHA3-512, SHAKE128, SHAKE256 and their domain bits)
#include "pq/keccak.hpp"

#include <algorithm>
#include <cassert>

#include "tessal/core/secure_memory.hpp"

namespace tessal::pq::keccak {
namespace {

constexpr int kRounds = 24;

// Lanes are indexed x + 5 * y, as in FIPS 202, Section 3.1.4.
constexpr std::size_t lane(int x, int y) { return static_cast<std::size_t>(x + 5 * y); }

// FIPS 202, Algorithm 5: rc(t), one bit of the LFSR with polynomial x^8 + x^6 + x^5 + x^4 + 1.
constexpr bool round_constant_bit(int t) {
  if (t % 255 == 0) return true;
  unsigned r = 0x01;  // R = 10000000 with R[0] as the low bit
  for (int i = 1; i <= t % 255; ++i) {
    // R = 0 || R; R[0] ^= R[8]; R[4] ^= R[8]; R[5] ^= R[8]; R[6] ^= R[8]; R = Trunc8(R).
    r <<= 1;
    if (r & 0x100) r ^= 0x171;  // folds R[8] into bits 0, 4, 5, 6 and drops it
  }
  return (r & 1) != 0;
}

// FIPS 202, Algorithm 6 (iota): RC[2^j - 1] = rc(j + 7 * round) for j = 0..6.
constexpr std::array<std::uint64_t, kRounds> make_round_constants() {
  std::array<std::uint64_t, kRounds> constants{};
  for (int round = 0; round < kRounds; ++round) {
    std::uint64_t value = 0;
    for (int j = 0; j <= 6; ++j) {
      if (round_constant_bit(j + 7 * round)) value |= std::uint64_t{1} << ((1 << j) - 1);
    }
    constants[static_cast<std::size_t>(round)] = value;
  }
  return constants;
}

// FIPS 202, Algorithm 2 (rho): offsets (t + 1)(t + 2) / 2 along the walk (x, y) -> (y, 2x + 3y).
constexpr std::array<int, 25> make_rotation_offsets() {
  std::array<int, 25> offsets{};
  int x = 1, y = 0;
  for (int t = 0; t < 24; ++t) {
    offsets[lane(x, y)] = ((t + 1) * (t + 2) / 2) % 64;
    const int next_y = (2 * x + 3 * y) % 5;
    x = y;
    y = next_y;
  }
  return offsets;
}

// FIPS 202, Algorithm 3 (pi): A'[x, y] = A[x + 3y, x], so lane (x, y) moves to (y, 2x + 3y).
constexpr std::array<std::size_t, 25> make_pi_destinations() {
  std::array<std::size_t, 25> destinations{};
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y < 5; ++y) destinations[lane(x, y)] = lane(y, (2 * x + 3 * y) % 5);
  }
  return destinations;
}

// The lanes visited by pi's single cycle, starting from (1, 0).
constexpr std::array<std::size_t, 24> make_pi_cycle() {
  const auto destinations = make_pi_destinations();
  std::array<std::size_t, 24> cycle{};
  std::size_t current = lane(1, 0);
  for (std::size_t step = 0; step < 24; ++step) {
    cycle[step] = current;
    current = destinations[current];
  }
  return cycle;
}

constexpr auto kRoundConstants = make_round_constants();
constexpr auto kRotationOffsets = make_rotation_offsets();
constexpr auto kPiDestinations = make_pi_destinations();
constexpr auto kPiCycle = make_pi_cycle();
static_assert(kPiDestinations[kPiCycle[23]] == kPiCycle[0], "pi is one cycle of 24 lanes");

static_assert(kRoundConstants[0] == 0x0000000000000001ULL);
static_assert(kRoundConstants[1] == 0x0000000000008082ULL);
static_assert(kRoundConstants[23] == 0x8000000080008008ULL);
static_assert(kRotationOffsets[lane(1, 0)] == 1 && kRotationOffsets[lane(4, 4)] == 14);

inline std::uint64_t rotate_left(std::uint64_t value, int shift) {
  return shift == 0 ? value : (value << shift) | (value >> (64 - shift));
}

inline std::uint64_t load_le64(const std::uint8_t* in) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | in[i];
  return value;
}

inline void store_le64(std::uint8_t* out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void xor_byte(std::array<std::uint64_t, 25>& state, std::size_t index, std::uint8_t byte) {
  state[index / 8] ^= static_cast<std::uint64_t>(byte) << (8 * (index % 8));
}

inline std::uint8_t extract_byte(const std::array<std::uint64_t, 25>& state, std::size_t index) {
  return static_cast<std::uint8_t>(state[index / 8] >> (8 * (index % 8)));
}

constexpr std::uint8_t kShakeDomain = 0x1F;  // the suffix 1111 and the first padding bit
constexpr std::uint8_t kSha3Domain = 0x06;   // the suffix 01 and the first padding bit

}  // namespace

void keccak_f1600(std::array<std::uint64_t, 25>& state) noexcept {
  for (int round = 0; round < kRounds; ++round) {
    // theta
    std::uint64_t column[5];
#pragma GCC unroll 5
    for (int x = 0; x < 5; ++x) {
      column[x] = state[lane(x, 0)] ^ state[lane(x, 1)] ^ state[lane(x, 2)] ^ state[lane(x, 3)] ^ state[lane(x, 4)];
    }
#pragma GCC unroll 5
    for (int x = 0; x < 5; ++x) {
      const std::uint64_t effect = column[(x + 4) % 5] ^ rotate_left(column[(x + 1) % 5], 1);
#pragma GCC unroll 5
      for (int y = 0; y < 5; ++y) state[lane(x, y)] ^= effect;
    }
    // rho and pi together, in place: pi moves the 24 lanes other than (0, 0) along one
    // cycle, so each lane is carried to its destination while that lane's old value moves on.
    std::uint64_t carried = state[kPiCycle[0]];
#pragma GCC unroll 24
    for (std::size_t step = 0; step < 24; ++step) {
      const std::size_t source = kPiCycle[step];
      const std::size_t destination = kPiDestinations[source];
      const std::uint64_t displaced = state[destination];
      state[destination] = rotate_left(carried, kRotationOffsets[source]);
      carried = displaced;
    }
    // chi, one row at a time
#pragma GCC unroll 5
    for (int y = 0; y < 5; ++y) {
      std::uint64_t row[5];
#pragma GCC unroll 5
      for (int x = 0; x < 5; ++x) row[x] = state[lane(x, y)];
#pragma GCC unroll 5
      for (int x = 0; x < 5; ++x) state[lane(x, y)] = row[x] ^ (~row[(x + 1) % 5] & row[(x + 2) % 5]);
    }
    // iota
    state[0] ^= kRoundConstants[static_cast<std::size_t>(round)];
  }
}

Sponge::Sponge(std::size_t rate_bytes, std::uint8_t domain) noexcept : rate_bytes_(rate_bytes), domain_(domain) {}

Sponge Sponge::shake128() noexcept { return Sponge(168, kShakeDomain); }
Sponge Sponge::shake256() noexcept { return Sponge(136, kShakeDomain); }
Sponge Sponge::sha3_256() noexcept { return Sponge(136, kSha3Domain); }
Sponge Sponge::sha3_512() noexcept { return Sponge(72, kSha3Domain); }

Sponge::~Sponge() { secure_wipe(state_.data(), sizeof(state_)); }

void Sponge::absorb(ByteView input) noexcept {
  assert(!squeezing_ && "absorb after squeeze");
  std::size_t offset = 0;
  while (offset < input.size()) {
    if (position_ == 0 && input.size() - offset >= rate_bytes_) {
      for (std::size_t word = 0; word < rate_bytes_ / 8; ++word) state_[word] ^= load_le64(&input[offset + 8 * word]);
      offset += rate_bytes_;
      keccak_f1600(state_);
      continue;
    }
    const std::size_t take = std::min(rate_bytes_ - position_, input.size() - offset);
    for (std::size_t i = 0; i < take; ++i) xor_byte(state_, position_ + i, input[offset + i]);
    position_ += take;
    offset += take;
    if (position_ == rate_bytes_) {
      keccak_f1600(state_);
      position_ = 0;
    }
  }
}

void Sponge::squeeze(std::span<std::uint8_t> output) noexcept {
  if (!squeezing_) {
    // pad10*1 with the domain bits in front; position_ < rate_bytes_ always holds here.
    xor_byte(state_, position_, domain_);
    xor_byte(state_, rate_bytes_ - 1, 0x80);
    keccak_f1600(state_);
    position_ = 0;
    squeezing_ = true;
  }
  std::size_t offset = 0;
  while (offset < output.size()) {
    if (position_ == rate_bytes_) {
      keccak_f1600(state_);
      position_ = 0;
    }
    if (position_ == 0 && output.size() - offset >= rate_bytes_) {
      for (std::size_t word = 0; word < rate_bytes_ / 8; ++word) store_le64(&output[offset + 8 * word], state_[word]);
      offset += rate_bytes_;
      position_ = rate_bytes_;
      continue;
    }
    const std::size_t take = std::min(rate_bytes_ - position_, output.size() - offset);
    for (std::size_t i = 0; i < take; ++i) output[offset + i] = extract_byte(state_, position_ + i);
    position_ += take;
    offset += take;
  }
}

void sha3_256(ByteView input, std::span<std::uint8_t, 32> output) noexcept {
  Sponge sponge = Sponge::sha3_256();
  sponge.absorb(input);
  sponge.squeeze(output);
}

void sha3_512(ByteView input, std::span<std::uint8_t, 64> output) noexcept {
  Sponge sponge = Sponge::sha3_512();
  sponge.absorb(input);
  sponge.squeeze(output);
}

void shake128(ByteView input, std::span<std::uint8_t> output) noexcept {
  Sponge sponge = Sponge::shake128();
  sponge.absorb(input);
  sponge.squeeze(output);
}

void shake256(ByteView input, std::span<std::uint8_t> output) noexcept {
  Sponge sponge = Sponge::shake256();
  sponge.absorb(input);
  sponge.squeeze(output);
}

}  // namespace tessal::pq::keccak
