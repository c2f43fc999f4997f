// Sealing and unsealing the wallet seed beside one bare Argon2id run at the
// same cost: the vault's own work (checks, AES-GCM, copies) should stay
// within a few percent of the key derivation.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "tessal/core/seed_vault.hpp"
#include "tessal/crypto/argon2id.hpp"

namespace {

const std::string kPassword = "correct horse battery staple";

tessal::WalletSeed bench_seed() {
  std::array<std::uint8_t, 32> bytes{};
  bytes.fill(0x5a);
  return tessal::WalletSeed(std::span<const std::uint8_t, 32>(bytes));
}

void BareArgon2id(benchmark::State& state) {
  const std::array<std::uint8_t, 16> salt{};
  std::array<std::uint8_t, tessal::crypto::kWalletArgon2idKeyBytes> key{};
  for (auto _ : state) {
    if (!tessal::crypto::argon2id_derive(tessal::crypto::kWalletArgon2idParameters,
                                         {tessal::as_bytes(kPassword), salt}, key)) {
      state.SkipWithError("Argon2id failed");
      break;
    }
    benchmark::DoNotOptimize(key);
  }
  tessal::secure_wipe(key);
}

void SealWalletSeed(benchmark::State& state) {
  const tessal::WalletSeed seed = bench_seed();
  for (auto _ : state) {
    auto sealed = tessal::seal_wallet_seed(seed, tessal::as_bytes(kPassword));
    if (!sealed) {
      state.SkipWithError("seal failed");
      break;
    }
    benchmark::DoNotOptimize(sealed);
  }
}

void UnsealWalletSeed(benchmark::State& state) {
  auto sealed = tessal::seal_wallet_seed(bench_seed(), tessal::as_bytes(kPassword));
  if (!sealed) {
    state.SkipWithError("seal failed");
    return;
  }
  for (auto _ : state) {
    auto seed = tessal::unseal_wallet_seed(*sealed, tessal::as_bytes(kPassword));
    if (!seed) {
      state.SkipWithError("unseal failed");
      break;
    }
    benchmark::DoNotOptimize(seed);
  }
}

// Wall time: Argon2id works on four threads.
BENCHMARK(BareArgon2id)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(SealWalletSeed)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(UnsealWalletSeed)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
