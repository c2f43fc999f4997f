/*
 * Tests backup_wallet_file_blocking, which writes a single bundle at the destination from a
 * password-protected wallet and its note store. The first test reopens the bundle with the same
 * password and expects the same primary address, a carried note store with its subaddress range
 * and its one note, and source files that are byte-for-byte unchanged. The second runs refusals
 * from a table and checks that each answers its text and leaves the source, the taken file and
 * both folder listings as they were. The third fails the folder sync and checks that the bundle is
 * still in place and opens, although the call reports failure.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "tessal/commands/error_texts.hpp"
#include "tessal/commands/jobs.hpp"
#include "tessal/platform/fault_injection.hpp"
#include "workflow_files.hpp"

namespace tessal::commands {
namespace {

using namespace workflow_test;
using platform::PlatformCall;
using platform::ScopedFault;

// The default argument is evaluated on each call, so every request that names no gate gets a
// fresh, unpoisoned one.
BackupRequest backup_request(const std::string& source, const std::string& destination, std::string password,
                             GateHandle gate = new_gate()) {
  return BackupRequest{SecretString(std::move(password)), source, destination, std::move(gate)};
}

TEST(BackupWalletFile, BundleOpensElsewhereWithTheSameAddresses) {
  ScratchFolder folder, copy_folder;
  const std::string source = folder.path("w.tslw");
  const WalletSeed seed = make_wallet(source);
  // One note and a range of account 0 up to index 3; both are checked again after the bundle is
  // reopened.
  write_note_store(source, seed, 1, SubaddressRange{0, 3}, std::nullopt);
  const auto source_bytes = read_bytes(source);
  const auto store_bytes = read_bytes(note_store_path(source));
  const std::string bundle = copy_folder.path("backup.tslw");

  const auto written = backup_wallet_file_blocking(backup_request(source, bundle, kPassword));
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(read_bytes(source), source_bytes);
  EXPECT_EQ(read_bytes(note_store_path(source)), store_bytes);
  // Only the bundle lands in the destination folder; no temporary or side file is left behind.
  EXPECT_EQ(copy_folder.names(), std::vector<std::string>{"backup.tslw"});

  const auto opened = open_wallet_file(bundle, as_bytes(kPassword), kMainnet);
  ASSERT_TRUE(opened);
  EXPECT_EQ(primary_address(opened->seed), primary_address(seed));
  ASSERT_TRUE(opened->carried_note_store);
  const auto container = check_note_store_container(*opened->carried_note_store);
  ASSERT_TRUE(container);
  const auto carried = open_note_store(*container, opened->seed, kMainnet);
  ASSERT_TRUE(carried);
  ASSERT_TRUE(carried->range);
  // A subaddress derived from the reopened seed and the carried range must equal the original
  // seed's (0, 3), so the seed and the range both survived.
  EXPECT_EQ(subaddress(opened->seed, carried->range->account_index, carried->range->highest_issued_index),
            subaddress(seed, 0, 3));
  EXPECT_EQ(carried->notes.size(), 1u);
}

TEST(BackupWalletFile, RefusalsAnswerTheirTextAndAddNoFile) {
  ScratchFolder folder, copy_folder;
  const std::string source = folder.path("w.tslw");
  (void)make_wallet(source);
  const std::string taken = copy_folder.path("taken.tslw");
  write_bytes(taken, {1, 2, 3});
  const std::string fresh = copy_folder.path("fresh.tslw");
  const auto source_bytes = read_bytes(source);
  const auto names = folder.names();
  const auto copy_names = copy_folder.names();
  const auto poisoned = new_gate();
  EXPECT_THROW((void)run_gated(*poisoned, []() -> JobOutcome<int> { throw std::runtime_error("fault"); }),
               std::runtime_error);

  // One text covers a wrong password, an absent source and a failed write, so the reply does not
  // tell these apart.
  constexpr const char* kOtherFailure = "неверный пароль, повреждённый исходный файл или ошибка записи резервной копии";
  const struct {
    const char* name;
    std::string source;
    std::string destination;
    std::string password;
    GateHandle gate;
    std::optional<PlatformCall> fault;
    int error_code;
    std::string expected;
  } cases[] = {
      {"empty password", source, fresh, "", new_gate(), {}, 0, "пароль кошелька имеет недопустимую длину"},
      {"poisoned gate", source, fresh, "", poisoned, {}, 0, std::string(kGatePoisonedText)},
      {"wrong password", source, fresh, "not the password", new_gate(), {}, 0, kOtherFailure},
      {"missing source", folder.path("absent.tslw"), fresh, kPassword, new_gate(), {}, 0, kOtherFailure},
      {"existing destination", source, taken, kPassword, new_gate(), {}, 0,
       "файл по выбранному пути уже существует; выберите новое имя"},
      {"destination is the source", source, source, kPassword, new_gate(), {}, 0,
       "файл по выбранному пути уже существует; выберите новое имя"},
      {"write refused", source, fresh, kPassword, new_gate(), PlatformCall::CreateNew, EACCES,
       describe_write_error(fresh, platform::io_error_from_os_code(EACCES))},
  };
  // The poisoned-gate row also carries an empty password, yet expects the gate text, so the gate
  // refusal comes before the length check.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::optional<ScopedFault> fault;
    // Fails every file creation at the destination with EACCES for this row only.
    if (row.fault) fault.emplace(*row.fault, row.error_code, 0, 10);
    const auto outcome = backup_wallet_file_blocking(backup_request(row.source, row.destination, row.password, row.gate));
    fault.reset();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), row.expected);
    // Whatever the refusal, the source, the taken file and both listings must be exactly as
    // before.
    EXPECT_EQ(read_bytes(source), source_bytes);
    EXPECT_EQ(read_bytes(taken), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(folder.names(), names);
    EXPECT_EQ(copy_folder.names(), copy_names);
  }
}

TEST(BackupWalletFile, UnconfirmedFolderIsReportedWithTheBundleInPlace) {
  ScratchFolder folder;
  const std::string source = folder.path("w.tslw");
  const WalletSeed seed = make_wallet(source);
  const std::string bundle = folder.path("backup.tslw");
  {
    // The bundle is written but syncing its folder fails with EIO, so the call must report the
    // unconfirmed folder.
    ScopedFault folder_sync(PlatformCall::SyncDirectory, EIO, 0, 10);
    const auto outcome = backup_wallet_file_blocking(backup_request(source, bundle, kPassword));
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "резервная копия создана, но операционная система не подтвердила запись каталога");
  }
  // Although the call failed, the bundle in place opens to the same wallet.
  const auto opened = open_wallet_file(bundle, as_bytes(kPassword), kMainnet);
  ASSERT_TRUE(opened);
  EXPECT_EQ(primary_address(opened->seed), primary_address(seed));
}

}  // namespace
}  // namespace tessal::commands
