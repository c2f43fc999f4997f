/*
 * Times the derivation of the primary receive identity from a fixed seed on mainnet and two of its
 * parts on their own. It also times checking the derived address record against its short address.
 * The derivation benchmarks rerun from the same seed each iteration. The verification benchmark
 * derives once before its loop and reuses the record, so only the check is timed.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <limits>

#include "tessal/core/labels.hpp"
#include "tessal/core/receive_identity.hpp"

namespace {

using tessal::NetworkProfileId;
using tessal::WalletSeed;

WalletSeed bench_seed() {
  std::array<std::uint8_t, 32> bytes{};
  // The bytes run 1, 8, 15 up to 218: all distinct and nonzero, with no wrap past 255.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(7 * i + 1);
  return WalletSeed(std::span<const std::uint8_t, 32>(bytes));
}

// The sequence and expiry are fixed, with the expiry after the sequence, so every iteration
// derives the same record.
constexpr std::uint64_t kSequence = 1'700'000'000;
constexpr std::uint64_t kExpiry = kSequence + 2'592'000;

void derive_primary_receive_identity(benchmark::State& state) {
  const WalletSeed seed = bench_seed();
  for (auto _ : state) {
    auto identity = tessal::derive_primary_receive_identity(seed, NetworkProfileId::mainnet(), kSequence, kExpiry);
    if (!identity) state.SkipWithError("derivation failed");
    benchmark::DoNotOptimize(identity);
  }
}
BENCHMARK(derive_primary_receive_identity)->Unit(benchmark::kMillisecond);

// The parts of the derivation, to see where its time goes.
void derive_receive_note_key(benchmark::State& state) {
  const WalletSeed seed = bench_seed();
  for (auto _ : state) {
    auto key = tessal::derive_receive_note_key(seed, NetworkProfileId::mainnet());
    benchmark::DoNotOptimize(key);
  }
}
BENCHMARK(derive_receive_note_key)->Unit(benchmark::kMicrosecond);

void derive_identity_signing_key(benchmark::State& state) {
  const WalletSeed seed = bench_seed();
  for (auto _ : state) {
    auto key = tessal::derive_identity_signing_key(seed, NetworkProfileId::mainnet(),
                                                   tessal::as_bytes(tessal::labels::kPrimaryIdentity), {});
    benchmark::DoNotOptimize(key);
  }
}
BENCHMARK(derive_identity_signing_key)->Unit(benchmark::kMicrosecond);

// What a recipient pays to check a record against its short address.
void verify_address_record(benchmark::State& state) {
  const auto identity =
      tessal::derive_primary_receive_identity(bench_seed(), NetworkProfileId::mainnet(), kSequence, kExpiry);
  if (!identity) {
    state.SkipWithError("derivation failed");
    return;
  }
  // Built from the same derivation's address and tag, so the record is checked against the address
  // it belongs to.
  const tessal::ShortAddress short_address{identity->address, identity->tag};
  for (auto _ : state) {
    // The outer limits 0 and the largest uint64 exclude no 64-bit value, and std::nullopt leaves
    // the last option unset.
    auto record = tessal::verify_address_record(identity->record, short_address, NetworkProfileId::mainnet(), 0,
                                                std::numeric_limits<std::uint64_t>::max(), std::nullopt);
    if (!record) state.SkipWithError("verification failed");
    benchmark::DoNotOptimize(record);
  }
}
BENCHMARK(verify_address_record)->Unit(benchmark::kMicrosecond);

}  // namespace
