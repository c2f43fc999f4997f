// Sealing and opening note stores of 0, 1024 and 65,536 notes (the largest,
// 14,352,518 bytes). Both directions recompute one commitment per note and
// run AES-GCM over the whole store; the full store should stay well under a
// second on a desktop.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "tessal/core/note_store.hpp"

namespace {

using namespace tessal;

WalletSeed bench_seed() {
  std::array<std::uint8_t, 32> bytes{};
  bytes.fill(0x5a);
  return WalletSeed(std::span<const std::uint8_t, 32>(bytes));
}

// Each note differs through output_id, amount i + 1, an output index cycling 0 to 3, its leaf
// position and the front of its blinding factor. Its commitment is computed from those same
// fields.
std::vector<PrivateNote> bench_notes(std::size_t count) {
  const NetworkProfileId network = NetworkProfileId::mainnet();
  std::vector<PrivateNote> notes(count);
  for (std::size_t i = 0; i < count; ++i) {
    PrivateNote& note = notes[i];
    note.network = network;
    store_be64(note.output_id.data(), i);
    note.output_index = static_cast<std::uint32_t>(i % 4);
    note.amount = i + 1;
    note.blinding_factor.fill(0x11);
    // Writing i over the first 8 bytes after the fill makes each blinding factor distinct while
    // the remaining bytes keep the fill.
    store_be64(note.blinding_factor.data(), i);
    note.spend_secret.fill(0x22);
    note.leaf_position = i;
    note.commitment = note_commitment(network, note.amount, note.blinding_factor, note.spend_secret).value();
  }
  return notes;
}

void SealNoteStore(benchmark::State& state) {
  const WalletSeed seed = bench_seed();
  const auto notes = bench_notes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // The subaddress range and scan cursor are fixed, so every iteration seals identical input.
    auto sealed = seal_note_store(seed, NetworkProfileId::mainnet(), notes, SubaddressRange{0, 5}, ScanCursor{9, {}});
    if (!sealed) {
      state.SkipWithError("seal failed");
      break;
    }
    benchmark::DoNotOptimize(sealed->data());
  }
  // Bytes are counted from the file size that note_store_layout(4) and the slot count for
  // notes.size() give, not from the sealed vector.
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations()) *
      static_cast<std::int64_t>(note_store_file_bytes(*note_store_layout(4), note_store_slot_count(notes.size()))));
}

void OpenNoteStore(benchmark::State& state) {
  const WalletSeed seed = bench_seed();
  const auto notes = bench_notes(static_cast<std::size_t>(state.range(0)));
  // The store is sealed once, outside the loop. Each iteration then checks the container and opens
  // it, so both steps are timed together.
  const auto sealed = seal_note_store_notes_only(seed, NetworkProfileId::mainnet(), notes);
  if (!sealed) {
    state.SkipWithError("seal failed");
    return;
  }
  for (auto _ : state) {
    auto container = check_note_store_container(*sealed);
    if (!container) {
      state.SkipWithError("container refused");
      break;
    }
    auto opened = open_note_store(*container, seed, NetworkProfileId::mainnet());
    if (!opened) {
      state.SkipWithError("open failed");
      break;
    }
    benchmark::DoNotOptimize(opened->notes.data());
  }
  // Here the bytes counted are the sealed store's real size.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(sealed->size()));
}

// Each argument is a note count, read back through state.range(0).
BENCHMARK(SealNoteStore)->Arg(0)->Arg(1024)->Arg(65'536)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenNoteStore)->Arg(0)->Arg(1024)->Arg(65'536)->Unit(benchmark::kMillisecond);

}  // namespace
