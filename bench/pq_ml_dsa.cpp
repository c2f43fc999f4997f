// ML-DSA-87: key generation from a seed, signing (hedged through the product
// type, and deterministic through the internal entry point) and verification
// of a short message, the size of an address record's signed part.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "pq/ml_dsa/ml_dsa_internal.hpp"
#include "tessal/pq/ml_dsa.hpp"

namespace {

using tessal::pq::MlDsa87PrivateKey;

std::array<std::uint8_t, 32> seed_for(std::uint64_t counter) {
  std::array<std::uint8_t, 32> seed{};
  for (std::size_t i = 0; i < 8; ++i) seed[i] = static_cast<std::uint8_t>(counter >> (8 * i));
  seed[31] = 0x5c;
  return seed;
}

const std::vector<std::uint8_t> kMessage(4200, 0x42);

// Signing and verification time depends on the key and the message through
// the rejection loop, so these cycle through several keys.
constexpr std::size_t kKeyCount = 16;

std::vector<MlDsa87PrivateKey> make_keys() {
  std::vector<MlDsa87PrivateKey> keys;
  for (std::size_t i = 0; i < kKeyCount; ++i) keys.push_back(*MlDsa87PrivateKey::from_seed(seed_for(i)));
  return keys;
}

void BM_MlDsa87KeyGeneration(benchmark::State& state) {
  std::uint64_t counter = 0;
  for (auto _ : state) {
    auto key = MlDsa87PrivateKey::from_seed(seed_for(counter++));
    benchmark::DoNotOptimize(key);
  }
}
BENCHMARK(BM_MlDsa87KeyGeneration);

void BM_MlDsa87SignHedged(benchmark::State& state) {
  const auto keys = make_keys();
  std::size_t index = 0;
  for (auto _ : state) {
    auto signature = keys[index++ % kKeyCount].sign(kMessage);
    benchmark::DoNotOptimize(signature);
  }
}
BENCHMARK(BM_MlDsa87SignHedged);

void BM_MlDsa87SignDeterministic(benchmark::State& state) {
  const auto keys = make_keys();
  constexpr std::array<std::uint8_t, 32> kZero{};
  std::array<std::uint8_t, tessal::pq::kMlDsa87SignatureBytes> signature{};
  std::size_t index = 0;
  for (auto _ : state) {
    const auto expanded = keys[index++ % kKeyCount].expanded();
    tessal::pq::ml_dsa::sign_internal(expanded.first<tessal::pq::kMlDsa87PrivateKeyBytes>(), kMessage, kZero,
                                      signature);
    benchmark::DoNotOptimize(signature);
  }
}
BENCHMARK(BM_MlDsa87SignDeterministic);

void BM_MlDsa87Verify(benchmark::State& state) {
  const auto keys = make_keys();
  std::vector<tessal::pq::MlDsa87Signature> signatures;
  for (const auto& key : keys) signatures.push_back(*key.sign(kMessage));
  std::size_t index = 0;
  for (auto _ : state) {
    const std::size_t which = index++ % kKeyCount;
    const bool valid = keys[which].public_key().verify(kMessage, signatures[which]);
    if (!valid) state.SkipWithError("a valid signature was rejected");
    benchmark::DoNotOptimize(valid);
  }
}
BENCHMARK(BM_MlDsa87Verify);

}  // namespace
