// The open job (what the "open wallet" command runs: read and unseal the
// wallet file, read the note store beside it, derive and sign the primary
// address) beside one bare libargon2 run at the wallet's cost. The job should
// cost little more than its one Argon2id derivation; OpenOverArgon2id runs the
// two interleaved and reports the ratio of their medians as "ratio", and the
// median of the pairwise differences as "extra_ms", and the ratio of their
// median process CPU times as "cpu_ratio" (both steadier on a loaded machine).
#include <argon2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "tessal/commands/jobs.hpp"
#include "tessal/core/note_store.hpp"
#include "tessal/core/wallet_file_ops.hpp"
#include "tessal/core/wallet_files.hpp"
#include "tessal/crypto/argon2id.hpp"

namespace {

using namespace tessal;
using Clock = std::chrono::steady_clock;

const std::string kPassword = "correct horse battery staple";

WalletSeed bench_seed() {
  std::array<std::uint8_t, 32> bytes{};
  bytes.fill(0x5a);
  return WalletSeed(std::span<const std::uint8_t, 32>(bytes));
}

std::vector<PrivateNote> two_notes() {
  const NetworkProfileId network = NetworkProfileId::mainnet();
  std::vector<PrivateNote> notes(2);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    PrivateNote& note = notes[i];
    note.network = network;
    store_be64(note.output_id.data(), i + 1);
    note.amount = 1'000'000 * (i + 1);
    note.blinding_factor.fill(static_cast<std::uint8_t>(0x11 + i));
    note.spend_secret.fill(static_cast<std::uint8_t>(0x22 + i));
    note.commitment = note_commitment(network, note.amount, note.blinding_factor, note.spend_secret).value();
  }
  return notes;
}

// A wallet file as the create command leaves it, with a note store of two
// notes beside it, in a folder of its own that is removed at exit.
class WalletOnDisk {
 public:
  WalletOnDisk() {
    folder_ = std::filesystem::temp_directory_path() / ("tessal-open-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    path_ = (folder_ / "wallet.tslw").string();
    const WalletSeed seed = bench_seed();
    auto notes = two_notes();
    ready_ = write_new_wallet_file(path_, seed, as_bytes(kPassword)).has_value() &&
             replace_note_store_file(tessal::note_store_path(std::filesystem::path(path_)), seed, NetworkProfileId::mainnet(), notes,
                                     SubaddressRange{0, 3}, std::nullopt)
                 .has_value();
    wipe_note_slice(notes);
  }
  ~WalletOnDisk() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  WalletOnDisk(const WalletOnDisk&) = delete;
  WalletOnDisk& operator=(const WalletOnDisk&) = delete;

  [[nodiscard]] bool ready() const noexcept { return ready_; }
  [[nodiscard]] const std::string& path() const noexcept { return path_; }

 private:
  std::filesystem::path folder_;
  std::string path_;
  bool ready_ = false;
};

WalletOnDisk& wallet_on_disk() {
  static WalletOnDisk wallet;
  return wallet;
}

// One open job as the command body starts it.
bool run_open_job(const std::shared_ptr<commands::WalletCommandGate>& gate) {
  auto summary = commands::open_wallet_blocking(
      commands::WalletOpenRequest{commands::SecretString(std::string(kPassword)), wallet_on_disk().path(), gate});
  if (!summary) return false;
  benchmark::DoNotOptimize(summary->receive_address.data());
  return summary->note_count == 2;
}

// One bare Argon2id run at the wallet's cost, straight through libargon2.
bool run_bare_argon2id() {
  const auto& cost = crypto::kWalletArgon2idParameters;
  const std::array<std::uint8_t, 16> salt{};
  std::array<std::uint8_t, crypto::kWalletArgon2idKeyBytes> key{};
  const int result = argon2id_hash_raw(cost.passes, cost.memory_kib, cost.lanes, kPassword.data(), kPassword.size(),
                                       salt.data(), salt.size(), key.data(), key.size());
  benchmark::DoNotOptimize(key);
  return result == ARGON2_OK;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double milliseconds_of(const Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of the whole process (every thread, user and system) in ms: it
// counts Argon2id's worker threads too and hardly moves with the load of
// other programs on the machine, unlike the wall time.
double process_cpu_ms() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& time) { return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void BareArgon2id(benchmark::State& state) {
  for (auto _ : state) {
    if (!run_bare_argon2id()) {
      state.SkipWithError("Argon2id failed");
      break;
    }
  }
}

void OpenWalletJob(benchmark::State& state) {
  if (!wallet_on_disk().ready()) {
    state.SkipWithError("the wallet file could not be made");
    return;
  }
  const auto gate = std::make_shared<commands::WalletCommandGate>();
  for (auto _ : state) {
    if (!run_open_job(gate)) {
      state.SkipWithError("the open job failed");
      break;
    }
  }
}

// Each iteration runs one bare derivation and one open job, so both see the
// same machine load; the iteration time is the open job's.
void OpenOverArgon2id(benchmark::State& state) {
  if (!wallet_on_disk().ready()) {
    state.SkipWithError("the wallet file could not be made");
    return;
  }
  const auto gate = std::make_shared<commands::WalletCommandGate>();
  std::vector<double> bare_ms;
  std::vector<double> open_ms;
  std::vector<double> extra_ms;
  std::vector<double> bare_cpu_ms;
  std::vector<double> open_cpu_ms;
  for (auto _ : state) {
    const auto bare_start = Clock::now();
    const double bare_cpu_start = process_cpu_ms();
    if (!run_bare_argon2id()) {
      state.SkipWithError("Argon2id failed");
      break;
    }
    bare_cpu_ms.push_back(process_cpu_ms() - bare_cpu_start);
    bare_ms.push_back(milliseconds_of(bare_start));
    const auto open_start = Clock::now();
    const double open_cpu_start = process_cpu_ms();
    if (!run_open_job(gate)) {
      state.SkipWithError("the open job failed");
      break;
    }
    open_cpu_ms.push_back(process_cpu_ms() - open_cpu_start);
    open_ms.push_back(milliseconds_of(open_start));
    extra_ms.push_back(open_ms.back() - bare_ms.back());
    state.SetIterationTime(open_ms.back() / 1000.0);
  }
  if (bare_ms.empty() || open_ms.empty()) return;
  const double bare = median(bare_ms);
  const double open = median(open_ms);
  state.counters["argon2id_ms"] = bare;
  state.counters["open_ms"] = open;
  state.counters["ratio"] = open / bare;
  state.counters["extra_ms"] = median(extra_ms);
  state.counters["cpu_ratio"] = median(open_cpu_ms) / median(bare_cpu_ms);
}

// The two whole-file reads of the job (wallet file, then note store) at the
// limits it reads them with: the part of the job besides Argon2id that grew
// with the limit rather than with the files.
void ReadWalletAndNoteStore(benchmark::State& state) {
  if (!wallet_on_disk().ready()) {
    state.SkipWithError("the wallet file could not be made");
    return;
  }
  const std::filesystem::path wallet = wallet_on_disk().path();
  const std::filesystem::path store = tessal::note_store_path(wallet);
  for (auto _ : state) {
    auto wallet_bytes = read_file_limited(wallet, kBackupBundleReadLimit);
    auto store_bytes = read_file_limited(store, kNoteStoreReadLimit);
    if (!wallet_bytes || !store_bytes) {
      state.SkipWithError("a read failed");
      break;
    }
    benchmark::DoNotOptimize(wallet_bytes->data());
    benchmark::DoNotOptimize(store_bytes->data());
  }
}

// Wall time: Argon2id works on four threads.
BENCHMARK(BareArgon2id)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(OpenWalletJob)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(ReadWalletAndNoteStore)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenOverArgon2id)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

}  // namespace
