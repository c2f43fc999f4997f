/*
 * Tests change_wallet_password_blocking on plain wallet files and on backup bundles. A successful
 * change re-seals under the new password, keeps the seed, and leaves any note store beside the
 * wallet byte for byte. Refusals and injected faults leave the wallet's bytes and the folder
 * listing as they were, apart from a temporary file left by a failed commit. Faults at the write,
 * the first flush or the commit flush keep the old password. A failed folder sync is reported
 * after the file has already been replaced. change_request builds each request, and expect_seed
 * compares the opened seed with the one made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "tessal/commands/jobs.hpp"
#include "tessal/platform/fault_injection.hpp"
#include "workflow_files.hpp"

namespace tessal::commands {
namespace {

using namespace workflow_test;
using platform::PlatformCall;
using platform::ScopedFault;

// 30 bytes, inside the 12 to 1024 byte range the new password must meet.
const std::string kNewPassword = "a new password of enough bytes";

// The default argument is evaluated on each call, so each request gets a fresh gate unless a test
// passes one.
PasswordChangeRequest change_request(const std::string& path, std::string current, std::string next,
                                     GateHandle gate = new_gate()) {
  return PasswordChangeRequest{SecretString(std::move(current)), SecretString(std::move(next)), path,
                               std::move(gate)};
}

void expect_seed(const OpenedWallet& opened, const WalletSeed& seed) {
  // std::equal with three iterators compares as many bytes as the opened seed holds.
  EXPECT_TRUE(std::equal(opened.seed.bytes().begin(), opened.seed.bytes().end(), seed.bytes().begin()));
}

TEST(ChangeWalletPassword, ReSealsPlainFilesAndBundlesKeepingNotesAndRange) {
  ScratchFolder origin;
  const std::string source = origin.path("w.tslw");
  const WalletSeed seed = make_wallet(source);
  // Two notes and range {0, 5}; the backup bundle written next carries this store.
  write_note_store(source, seed, 2, SubaddressRange{0, 5}, std::nullopt);
  const std::string backup = origin.path("backup.tslw");
  ASSERT_TRUE(write_backup_bundle_file(source, note_store_path(source), backup, as_bytes(kPassword), kMainnet));

  // Plain is a wallet copied with its own store; BundleAlone is a bundle copied with no store
  // beside it; BundleBesideNoteStore is a bundle with a newer store written next to it.
  enum class Kind { Plain, BundleAlone, BundleBesideNoteStore };
  for (const Kind kind : {Kind::Plain, Kind::BundleAlone, Kind::BundleBesideNoteStore}) {
    SCOPED_TRACE(static_cast<int>(kind));
    ScratchFolder folder;
    const std::string wallet = folder.path("w.tslw");
    std::size_t expected_notes = 2;
    SubaddressRange expected_range{0, 5};
    if (kind == Kind::Plain) {
      std::filesystem::copy_file(source, wallet);
      std::filesystem::copy_file(note_store_path(source), note_store_path(wallet));
    } else {
      std::filesystem::copy_file(backup, wallet);
    }
    if (kind == Kind::BundleBesideNoteStore) {
      // The store beside the bundle is newer than the one it carries.
      write_note_store(wallet, seed, 3, SubaddressRange{0, 9}, std::nullopt);
      expected_notes = 3;
      expected_range = {0, 9};
    }
    const bool store_beside = kind != Kind::BundleAlone;
    // Snapshot of the store beside the wallet, so the test can show the change does not rewrite
    // it; it stays empty when there is none.
    const auto store_bytes = store_beside ? read_bytes(note_store_path(wallet)) : std::vector<std::uint8_t>{};

    const auto changed = change_wallet_password_blocking(change_request(wallet, kPassword, kNewPassword));
    ASSERT_TRUE(changed) << changed.error();

    // The old password must no longer open the file.
    EXPECT_FALSE(open_wallet_file(wallet, as_bytes(kPassword), kMainnet));
    const auto opened = open_wallet_file(wallet, as_bytes(kNewPassword), kMainnet);
    ASSERT_TRUE(opened);
    expect_seed(*opened, seed);
    if (store_beside) {
      EXPECT_EQ(read_bytes(note_store_path(wallet)), store_bytes);
    } else {
      // Re-sealing a lone bundle does not extract its carried store onto disk.
      EXPECT_FALSE(std::filesystem::exists(note_store_path(wallet)));
    }
    if (kind == Kind::Plain) {
      EXPECT_FALSE(opened->carried_note_store);
      // A plain file carries no store, so the range is read from the store beside it.
      EXPECT_EQ(read_note_store(wallet, seed).range, expected_range);
      continue;
    }
    // For the BundleBesideNoteStore case the carried store must hold 3 notes and range {0, 9}, so
    // the re-sealed bundle takes the newer store from beside it instead of the one it carried.
    ASSERT_TRUE(opened->carried_note_store);
    const auto container = check_note_store_container(*opened->carried_note_store);
    ASSERT_TRUE(container);
    const auto carried = open_note_store(*container, seed, kMainnet);
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->notes.size(), expected_notes);
    EXPECT_EQ(carried->range, expected_range);
  }
}

TEST(ChangeWalletPassword, RefusalsChangeNothingOnDisk) {
  ScratchFolder folder;
  const std::string wallet = folder.path("w.tslw");
  (void)make_wallet(wallet);
  const auto wallet_bytes = read_bytes(wallet);
  const auto names = folder.names();
  // The gate is poisoned by a throwing job before the table is built, so one row can use it.
  const auto poisoned = new_gate();
  EXPECT_THROW((void)run_gated(*poisoned, []() -> JobOutcome<int> { throw std::runtime_error("fault"); }),
               std::runtime_error);

  // Rows are ordered by what refuses them: the current password's length, then the new password's
  // length, the poisoned gate, a wrong current password, and a failed rename. Rows 1 and 5 show
  // which check answers first.
  const struct {
    std::string current;
    std::string next;
    GateHandle gate;
    std::optional<PlatformCall> fault;
    std::string expected;
  } cases[] = {
      {"", "short", new_gate(), {}, "текущий пароль имеет недопустимую длину"},
      {std::string(1025, 'c'), kNewPassword, new_gate(), {}, "текущий пароль имеет недопустимую длину"},
      {kPassword, std::string(11, 'n'), new_gate(), {}, "новый пароль должен содержать от 12 до 1024 байт"},
      {kPassword, std::string(1025, 'n'), new_gate(), {}, "новый пароль должен содержать от 12 до 1024 байт"},
      {"", "", poisoned, {}, std::string(kGatePoisonedText)},
      {"wrong current password", kNewPassword, new_gate(), {},
       "старый пароль неверен или файл не удалось безопасно обновить"},
      {kPassword, kNewPassword, new_gate(), PlatformCall::Rename,
       "старый пароль неверен или файл не удалось безопасно обновить"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.expected);
    std::optional<ScopedFault> fault;
    // Only the rename row injects EIO; the fault lives until it is reset right after the call.
    if (row.fault) fault.emplace(*row.fault, EIO, 0, 10);
    const auto outcome = change_wallet_password_blocking(change_request(wallet, row.current, row.next, row.gate));
    // Reset before inspecting the disk, so the checks below run without the fault.
    fault.reset();
    ASSERT_FALSE(outcome);
    // A wrong current password and a failed rename get the same text.
    EXPECT_EQ(outcome.error(), row.expected);
    EXPECT_EQ(read_bytes(wallet), wallet_bytes);
    // A replace that failed at its last step may leave its temporary file.
    auto left = folder.names();
    // Drops names with the temporary-file prefix; everything else must match the listing from
    // before the calls.
    std::erase_if(left, [](const std::string& name) { return name.starts_with(".w.tslw."); });
    EXPECT_EQ(left, names);
  }
}

TEST(ChangeWalletPassword, InterruptedWriteOrFlushKeepsTheOldPassword) {
  ScratchFolder origin;
  const std::string source = origin.path("w.tslw");
  const WalletSeed seed = make_wallet(source);
  const std::string backup = origin.path("backup.tslw");
  ASSERT_TRUE(write_backup_bundle_file(source, note_store_path(source), backup, as_bytes(kPassword), kMainnet));

  // The replace writes a temporary file beside the wallet, flushes it, then
  // flushes it again and renames it over the wallet (the commit).
  enum class Left { Nothing, NewContentBeside };
  const struct {
    const char* name;
    PlatformCall call;
    int skip;
    Left left;
  } steps[] = {
      {"write", PlatformCall::Write, 0, Left::Nothing},
      {"first flush", PlatformCall::Flush, 0, Left::Nothing},
      {"flush of the commit", PlatformCall::Flush, 1, Left::NewContentBeside},
  };
  // Each fault is tried on both a plain wallet and a backup bundle.
  for (const std::string& kind : {source, backup}) {
    for (const auto& step : steps) {
      SCOPED_TRACE(kind + ": " + step.name);
      ScratchFolder folder;
      const std::string wallet = folder.path("w.tslw");
      std::filesystem::copy_file(kind, wallet);
      const auto wallet_bytes = read_bytes(wallet);
      {
        ScopedFault fault(step.call, EIO, step.skip, 1);
        const auto outcome = change_wallet_password_blocking(change_request(wallet, kPassword, kNewPassword));
        // calls_seen above skip shows the faulted call was actually reached, so the failure came
        // from it.
        EXPECT_GT(fault.calls_seen(), step.skip);
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(), "старый пароль неверен или файл не удалось безопасно обновить");
      }
      // The wallet is byte for byte as before: it opens with the old password and not with the new
      // one.
      EXPECT_EQ(read_bytes(wallet), wallet_bytes);
      const auto opened = open_wallet_file(wallet, as_bytes(kPassword), kMainnet);
      ASSERT_TRUE(opened);
      expect_seed(*opened, seed);
      EXPECT_FALSE(open_wallet_file(wallet, as_bytes(kNewPassword), kMainnet));

      auto names = folder.names();
      if (step.left == Left::Nothing) {
        // A failed write or first flush leaves only the wallet in the folder.
        EXPECT_EQ(names, std::vector<std::string>{"w.tslw"});
        continue;
      }
      // A failed commit keeps its temporary file, ".w.tslw." and six letters
      // or digits, holding the whole new content: it opens with the new password only.
      ASSERT_EQ(names.size(), 2u);
      const std::string temporary = names[0];
      EXPECT_EQ(names[1], "w.tslw");
      // 14 is the eight characters of ".w.tslw." plus the six letters or digits.
      ASSERT_EQ(temporary.size(), 14u);
      EXPECT_TRUE(temporary.starts_with(".w.tslw."));
      EXPECT_TRUE(std::all_of(temporary.begin() + 8, temporary.end(), [](char c) { return std::isalnum(c) != 0; }));
      // The leftover opens with the new password and yields the same seed.
      const auto left = open_wallet_file(folder.path(temporary), as_bytes(kNewPassword), kMainnet);
      ASSERT_TRUE(left);
      expect_seed(*left, seed);
      EXPECT_FALSE(open_wallet_file(folder.path(temporary), as_bytes(kPassword), kMainnet));
    }
  }
}

TEST(ChangeWalletPassword, UnconfirmedFolderIsReportedAfterTheFileWasReplaced) {
  ScratchFolder folder;
  const std::string wallet = folder.path("w.tslw");
  const WalletSeed seed = make_wallet(wallet);
  {
    // Only the folder sync fails; the rename has already happened.
    ScopedFault folder_sync(PlatformCall::SyncDirectory, EIO, 0, 10);
    const auto outcome = change_wallet_password_blocking(change_request(wallet, kPassword, kNewPassword));
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(),
              "файл обновлён, но операционная система не подтвердила сохранение каталога; не удаляйте резервные "
              "копии");
  }
  // After the folder-sync error the file already holds the new password.
  const auto opened = open_wallet_file(wallet, as_bytes(kNewPassword), kMainnet);
  ASSERT_TRUE(opened);
  expect_seed(*opened, seed);
}

}  // namespace
}  // namespace tessal::commands
