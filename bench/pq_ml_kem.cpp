// ML-KEM-1024 key generation, Keccak-f[1600] and SHAKE256 throughput.
#include <benchmark/benchmark.h>

#include <vector>

#include "pq/keccak.hpp"
#include "tessal/pq/ml_kem.hpp"

namespace {

// Incrementing d[0] gives each iteration a new seed. It wraps after 256 steps, after which seeds
// repeat.
void ml_kem_1024_key_generation(benchmark::State& state) {
  std::array<std::uint8_t, 32> d{}, z{};
  for (auto _ : state) {
    const auto key_pair = tessal::pq::MlKem1024KeyPair::from_seeds(d, z);
    benchmark::DoNotOptimize(key_pair.encapsulation_key().data());
    ++d[0];
  }
}
BENCHMARK(ml_kem_1024_key_generation);

void keccak_f1600_permutation(benchmark::State& state) {
  std::array<std::uint64_t, 25> lanes{};
  for (auto _ : state) {
    // The state is permuted in place each time, so each call works on the previous output. The 25
    // lanes of 64 bits make up the 1600-bit state.
    tessal::pq::keccak::keccak_f1600(lanes);
    benchmark::DoNotOptimize(lanes.data());
  }
}
BENCHMARK(keccak_f1600_permutation);

void shake256_throughput(benchmark::State& state) {
  const std::vector<std::uint8_t> input(static_cast<std::size_t>(state.range(0)), 0x5A);
  // The output stays at 64 bytes, so time grows with the input alone, and the reported bytes are
  // input bytes.
  std::array<std::uint8_t, 64> output{};
  for (auto _ : state) {
    tessal::pq::keccak::shake256(input, output);
    benchmark::DoNotOptimize(output.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(shake256_throughput)->Arg(64)->Arg(4096)->Arg(65536);

}  // namespace
