/*
 * Tests that archive_default_wallet_at moves the default wallet and its notes store aside under
 * names stamped with the clock's whole seconds, and never replaces an existing file. A table
 * drives each case through a fresh scratch folder in which every file holds its own name as
 * content, so renamed files can still be traced by their bytes. ScopedFault makes a chosen
 * platform call fail with an errno, and a poisoned gate and a pre-epoch clock cover the refusals.
 * A second test holds the command gate from the test thread and counts file probes, to show that
 * the archive waits for the gate before it looks at any file.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <set>
#include <thread>

#include "tessal/commands/default_wallet_archive.hpp"
#include "tessal/commands/error_texts.hpp"
#include "tessal/platform/fault_injection.hpp"
#include "workflow_files.hpp"

namespace tessal::commands {
namespace {

using namespace workflow_test;
using platform::PlatformCall;
using platform::ScopedFault;
using Names = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;
using std::chrono::system_clock;

const std::string kWallet = "Tessal Wallet.tslw";
const std::string kStore = "Tessal Wallet.tslw.notes-v1";
// Archived names put the clock's seconds between the wallet name and ".bak"; the store's archive
// keeps its "notes-v1" part ahead of ".bak".
const std::string kArchivedWallet = "Tessal Wallet.tslw.1767312000.bak";
const std::string kArchivedStore = "Tessal Wallet.tslw.1767312000.notes-v1.bak";

system_clock::time_point fixed_clock() {
  // The clock is 999 ms past a whole second, yet the expected names carry 1767312000, so the
  // fraction has to be dropped rather than rounded up.
  return system_clock::time_point{} + std::chrono::seconds(1'767'312'000) + std::chrono::milliseconds(999);
}
// One second before the epoch: the archive is expected to refuse with the clock text and move
// nothing.
system_clock::time_point clock_before_1970() { return system_clock::time_point{} - std::chrono::seconds(1); }

DefaultWalletLocation location_in(const ScratchFolder& folder) {
  return {folder.root(), folder.root() / kWallet};
}

// Every file holds its original name as its content.
std::multiset<Bytes> contents_of(const Names& names) {
  std::multiset<Bytes> contents;
  for (const auto& name : names) {
    if (name.back() != '/') contents.emplace(name.begin(), name.end());
  }
  return contents;
}

// Reads only regular files, so an archived folder adds nothing here, just as contents_of skips
// names ending in "/".
std::multiset<Bytes> file_contents(const ScratchFolder& folder) {
  std::multiset<Bytes> contents;
  for (const auto& name : folder.names()) {
    if (std::filesystem::is_regular_file(folder.path(name))) contents.insert(read_bytes(folder.path(name)));
  }
  return contents;
}

// The gate's one gated job threw. Archiving through this gate is expected to answer
// kGatePoisonedText and touch no file.
GateHandle poisoned_gate() {
  auto gate = new_gate();
  EXPECT_THROW((void)run_gated(*gate, []() -> JobOutcome<int> { throw std::runtime_error("fault"); }),
               std::runtime_error);
  return gate;
}

TEST(ArchiveDefaultWallet, MovesTheWalletAndItsNotesAsideWithoutReplacing) {
  const struct {
    const char* name;
    Names before;  // "/" marks a folder
    SystemClockSource clock;
    std::optional<PlatformCall> fault;
    bool poisoned;
    Names after;
    bool archived;  // else nothing answered, or the error below
    std::string error;  // file name the error names, "" for no error
    int error_code;
  } cases[] = {
      {"no default wallet", {"other.tslw"}, fixed_clock, {}, false, {"other.tslw"}, false, "", 0},
      {"wallet alone", {kWallet}, fixed_clock, {}, false, {kArchivedWallet}, true, "", 0},
      {"wallet and notes", {kWallet, kStore}, fixed_clock, {}, false, {kArchivedWallet, kArchivedStore}, true, "", 0},
      {"a folder of that name", {kWallet + "/"}, fixed_clock, {}, false, {kArchivedWallet}, true, "", 0},
      {"clock before 1970", {kWallet, kStore}, clock_before_1970, {}, false, {kWallet, kStore}, false, "", 0},
      {"poisoned gate", {kWallet, kStore}, fixed_clock, {}, true, {kWallet, kStore}, false, "", 0},
      {"wallet archived this second", {kWallet, kStore, kArchivedWallet}, fixed_clock, {}, false,
       {kWallet, kArchivedWallet, kStore}, false, kArchivedWallet, EEXIST},
      {"notes archived this second", {kWallet, kStore, kArchivedStore}, fixed_clock, {}, false,
       {kWallet, kArchivedStore, kStore}, false, kArchivedStore, EEXIST},
      {"wallet held by another program", {kWallet, kStore}, fixed_clock, PlatformCall::RenameNoReplace, false,
       {kWallet, kStore}, false, kArchivedWallet, EBUSY},
      {"wallet not testable", {kWallet, kStore}, fixed_clock, PlatformCall::Exists, false, {kWallet, kStore}, false,
       kWallet, EIO},
  };
  // Each row starts from an empty scratch folder, so no row sees another row's files.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    ScratchFolder folder;
    for (const auto& name : row.before) {
      if (name.back() == '/') {
        std::filesystem::create_directory(folder.path(name.substr(0, name.size() - 1)));
      } else {
        write_bytes(folder.path(name), Bytes(name.begin(), name.end()));
      }
    }
    // In the EBUSY row the store's rename succeeds and the wallet's fails, yet the expected
    // listing still holds kStore. The store therefore has to be moved back when the wallet cannot
    // follow.
    std::optional<ScopedFault> fault;
    // The wallet's rename is the second one when a note store is moved first.
    if (row.fault) fault.emplace(*row.fault, row.error_code, *row.fault == PlatformCall::RenameNoReplace ? 1 : 0, 1);
    const auto outcome =
        archive_default_wallet_at(location_in(folder), row.poisoned ? poisoned_gate() : new_gate(), row.clock);
    fault.reset();

    // Listings come back sorted and without the "/" mark. In the EEXIST row the wallet precedes
    // its archive, which precedes the notes, because ".1" sorts before ".n".
    EXPECT_EQ(folder.names(), row.after);
    if (row.archived) {
      ASSERT_TRUE(outcome) << outcome.error();
      EXPECT_EQ(*outcome, folder.path(kArchivedWallet));
    } else if (row.error.empty() && !row.poisoned && row.clock == fixed_clock) {
      ASSERT_TRUE(outcome) << outcome.error();
      EXPECT_FALSE(*outcome);
    } else {
      ASSERT_FALSE(outcome);
      // Picks the expected text: the gate text for a poisoned gate, the clock text when no file is
      // named, and otherwise the write error for the named file and the row's errno.
      const std::string expected =
          row.poisoned ? std::string(kGatePoisonedText)
          : row.error.empty()
              ? std::string("системные часы раньше начала эпохи Unix")
              : describe_write_error(folder.path(row.error), platform::io_error_from_os_code(row.error_code));
      EXPECT_EQ(outcome.error(), expected);
    }
    // Nothing was lost or replaced: the same contents, under whatever names.
    EXPECT_EQ(file_contents(folder), contents_of(row.before));
    // A folder has no bytes to compare. For a file, the archive must hold the wallet's own name,
    // which shows the wallet itself was renamed.
    if (row.archived && row.before.front().back() != '/') {
      EXPECT_EQ(read_bytes(folder.path(kArchivedWallet)), Bytes(kWallet.begin(), kWallet.end()));
    }
  }
}

TEST(ArchiveDefaultWallet, WaitsForTheGatedJobThatHoldsTheGate) {
  ScratchFolder folder;
  write_bytes(folder.path(kWallet), {1});
  write_bytes(folder.path(kStore), {2});
  const auto gate = new_gate();
  // Counts the archive's file tests without failing any of them.
  ScopedFault watch(PlatformCall::Exists, EIO, 1'000'000, 1);

  // While this hold lives, the archive on the other thread cannot take the gate.
  std::optional<WalletCommandGate::Hold> job(std::in_place, *gate);  // a gated job at work
  std::atomic<bool> finished{false};
  // Starts as a success with no path, so the final check fails if the thread never stored its
  // outcome.
  JobOutcome<std::optional<std::string>> outcome = std::optional<std::string>{};
  std::thread archive([&] {
    outcome = archive_default_wallet_at(location_in(folder), gate, fixed_clock);
    finished = true;
  });
  // While the job holds the gate the archive does not so much as look at the files.
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(watch.calls_seen(), 0);
    ASSERT_FALSE(finished);
  }
  EXPECT_EQ(folder.names(), (Names{kWallet, kStore}));
  // Releasing the hold lets the archive run. The join must come before outcome is read, because
  // the thread writes it.
  job.reset();
  archive.join();

  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(*outcome, folder.path(kArchivedWallet));
  EXPECT_EQ(folder.names(), (Names{kArchivedWallet, kArchivedStore}));
  // Once the gate is free, exactly two existence tests are seen.
  EXPECT_EQ(watch.calls_seen(), 2);
}

}  // namespace
}  // namespace tessal::commands
