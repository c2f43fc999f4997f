/*
 * Tests the jobs that create a wallet, open it and restore it from a recovery phrase. The fixture
 * gives each test one gate, one scratch folder and wrappers that build requests with that gate.
 * The tests cover a create/open/restore round trip, open refusals that leave the file unchanged,
 * and create or restore refusing a taken path before drawing any random bytes. They also check
 * that refusals write nothing, that a poisoned gate answers before any other check, and that a
 * backup bundle's carried note store is written beside it on first open.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "support/wallet_scratch.hpp"
#include "tessal/commands/jobs.hpp"
#include "tessal/core/recovery_phrase.hpp"
#include "tessal/core/wallet_file_ops.hpp"
#include "tessal/platform/fault_injection.hpp"

namespace tessal::commands {
namespace {

using test::open_request;
using test::read_bytes;
using test::secret;
using test::ScratchFolder;

constexpr const char* kPassword = "correct horse battery";
constexpr const char* kWrongOrDamaged = "неверный пароль или повреждённый файл кошелька";
constexpr const char* kPathTaken =
    "файл по выбранному пути уже существует; выберите новое имя, чтобы сохранить его без перезаписи";

class WalletOpenJobs : public ::testing::Test {
 protected:
  // All jobs in one test share this gate, so poisoning it poisons every later call in that test.
  GateHandle gate = std::make_shared<WalletCommandGate>();
  ScratchFolder folder;

  JobOutcome<WalletSummary> create(const std::string& path, const std::string& password = kPassword) {
    return create_wallet_blocking(open_request(path, password, gate));
  }
  JobOutcome<WalletSummary> open(const std::string& path, const std::string& password = kPassword) {
    return open_wallet_blocking(open_request(path, password, gate));
  }
  JobOutcome<WalletSummary> restore(const std::string& path, std::string phrase,
                                    const std::string& password = kPassword) {
    return restore_wallet_from_recovery_phrase_blocking(
        RestoreRequest{secret(password), path, secret(std::move(phrase)), gate});
  }
  // Reads the phrase straight from the file with the mainnet profile, without going through a job.
  std::string phrase_of(const std::string& path) {
    auto opened = open_wallet_file(path, as_bytes(kPassword), NetworkProfileId::mainnet());
    EXPECT_TRUE(opened);
    auto phrase = recovery_phrase_from_seed(opened->seed);
    return std::string(phrase->begin(), phrase->end());
  }
};

TEST_F(WalletOpenJobs, CreateThenOpenAndRestoreGiveTheSameAddress) {
  const std::string path = folder.path("main.tslw");
  auto created = create(path);
  ASSERT_TRUE(created) << created.error();
  // A new wallet has an 80-character address, an 8841-byte record and an 82-byte file. Its note
  // store is written beside it at the same path plus ".notes-v1".
  EXPECT_EQ(created->receive_address.size(), 80u);
  EXPECT_EQ(created->receive_record.size(), 8841u);
  EXPECT_EQ(read_bytes(path).size(), 82u);
  EXPECT_TRUE(std::filesystem::exists(path + ".notes-v1"));
  EXPECT_EQ(created->note_count, 0u);
  EXPECT_EQ(created->note_store_status, "Локальных записей пока нет; сканирование сети ещё не подключено.");

  auto opened = open(path);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(opened->receive_address, created->receive_address);

  const std::string restored_path = folder.path("restored.tslw");
  std::string phrase = phrase_of(path);
  // Tabs between words, two leading spaces and a trailing newline must still restore the same
  // seed.
  for (char& c : phrase) {
    if (c == ' ') c = '\t';  // typed with tabs: still the same phrase
  }
  auto restored = restore(restored_path, "  " + phrase + "\n");
  ASSERT_TRUE(restored) << restored.error();
  EXPECT_EQ(restored->receive_address, created->receive_address);
  // The same seed written again gives different file bytes.
  EXPECT_NE(read_bytes(restored_path), read_bytes(path));  // fresh salt and nonce
}

TEST_F(WalletOpenJobs, OpenFailures) {
  const std::string wallet = folder.path("w.tslw");
  ASSERT_TRUE(create(wallet));
  const std::string short_file = folder.path("short.tslw");
  // Adding one byte makes an 83-byte file. It must get the same refusal as a wrong password.
  auto bytes = read_bytes(wallet);
  bytes.push_back(0);
  test::write_bytes(short_file, bytes);  // 83 bytes

  const struct {
    std::string path;
    std::string password;
    std::string expected;
  } cases[] = {
      {wallet, "wrong password", kWrongOrDamaged},
      {short_file, kPassword, kWrongOrDamaged},
      {folder.path("missing.tslw"), kPassword,
       "файл кошелька не найден по пути " + folder.path("missing.tslw") +
           " — возможно, он перемещён или удалён. Выберите другой файл или смените кошелёк."},
      {wallet, "", "пароль кошелька имеет недопустимую длину"},
      {wallet, std::string(1025, 'p'), "пароль кошелька имеет недопустимую длину"},
  };
  for (const auto& row : cases) {
    // Snapshots taken per row show that no refused open rewrites the wallet.
    const auto before = read_bytes(wallet);
    auto outcome = open(row.path, row.password);
    ASSERT_FALSE(outcome) << row.path;
    EXPECT_EQ(outcome.error(), row.expected);
    EXPECT_EQ(read_bytes(wallet), before);
  }
}

TEST_F(WalletOpenJobs, CreateAndRestoreNeverReplaceAndDrawNoRandomnessFirst) {
  const std::string taken = folder.path("taken.tslw");
  test::write_bytes(taken, {1, 2, 3});
  const std::string folder_path = folder.path("dir.tslw");
  std::filesystem::create_directory(folder_path);

  // Random calls are faulted, and calls_seen must stay 0, so every refusal below comes before any
  // randomness is drawn.
  platform::ScopedFault no_random(platform::PlatformCall::Random, EIO, 0, 1000);
  const std::string valid_phrase(
      "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
      "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon art");
  const JobOutcome<WalletSummary> outcomes[] = {
      create(taken),
      create(folder_path),
      restore(taken, "not a phrase at all"),
      restore(folder_path, valid_phrase),
  };
  for (const auto& outcome : outcomes) {
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), kPathTaken);
  }
  EXPECT_EQ(no_random.calls_seen(), 0);
  EXPECT_EQ(read_bytes(taken), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(WalletOpenJobs, CreateAndRestoreRefusalsWriteNothing) {
  const std::string path = folder.path("new.tslw");
  // 24 repeated words fail the checksum.
  std::string bad_checksum(
      "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
      "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon");
  const struct {
    JobOutcome<WalletSummary> outcome;
    std::string expected;
  } cases[] = {
      {create(path, std::string(11, 'p')), "для нового кошелька требуется пароль от 12 до 1024 байт"},
      {restore(path, bad_checksum), "фраза восстановления недействительна или контрольная сумма не совпадает"},
      {restore(path, "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about"),
       "фраза восстановления недействительна или контрольная сумма не совпадает"},
      {restore(path, bad_checksum, std::string(11, 'p')),
       "для восстановленного кошелька требуется пароль от 12 до 1024 байт"},
  };
  for (const auto& row : cases) {
    ASSERT_FALSE(row.outcome);
    EXPECT_EQ(row.outcome.error(), row.expected);
  }
  {
    // With randomness failing, create must refuse with its own text rather than write anything.
    platform::ScopedFault no_random(platform::PlatformCall::Random, EIO);
    auto outcome = create(path);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "операционная система не предоставила безопасные случайные данные");
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".notes-v1"));
}

TEST_F(WalletOpenJobs, PoisonedGateAnswersFirst) {
  // A gated job that throws poisons the fixture's gate for the rest of the test.
  EXPECT_THROW((void)run_gated(*gate, []() -> JobOutcome<int> { throw std::runtime_error("torn down"); }),
               std::runtime_error);
  const std::string path = folder.path("p.tslw");
  // Even an empty password or a junk phrase answers the gate text, so the gate check comes before
  // any validation.
  for (const auto& outcome : {open(path, ""), create(path), restore(path, "x")}) {
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "локальное хранилище занято; перезапустите кошелёк");
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(WalletOpenJobs, BackupBundleNoteStoreIsRestoredBesideItOnce) {
  const std::string source = folder.path("source.tslw");
  ASSERT_TRUE(create(source));
  const std::string bundle = folder.path("bundle.tslw");
  ASSERT_TRUE(write_backup_bundle_file(source, source + ".notes-v1", bundle, as_bytes(kPassword),
                                       NetworkProfileId::mainnet()));
  // The bundle carries the source's store inside it, but no store exists beside it yet.
  ASSERT_FALSE(std::filesystem::exists(bundle + ".notes-v1"));

  auto first = open(bundle);
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(std::filesystem::exists(bundle + ".notes-v1"));
  auto carried = open_wallet_file(bundle, as_bytes(kPassword), NetworkProfileId::mainnet());
  ASSERT_TRUE(carried && carried->carried_note_store);
  // The store written beside the bundle is byte-for-byte the store the bundle carries.
  EXPECT_EQ(read_bytes(bundle + ".notes-v1"), *carried->carried_note_store);  // the bundle's own bytes

  // An existing store beside the bundle is kept as it is, even when it differs.
  const std::string copy = folder.path("copy.tslw");
  std::filesystem::copy_file(bundle, copy);
  test::write_bytes(copy + ".notes-v1", {9, 9, 9});
  auto second = open(copy);
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(read_bytes(copy + ".notes-v1"), (std::vector<std::uint8_t>{9, 9, 9}));
  // The unreadable {9, 9, 9} store is kept as found, and no note count is reported.
  EXPECT_FALSE(second->note_count);
}

TEST_F(WalletOpenJobs, BundleWhoseNotesCannotBeRestoredSaysSoAndLeavesNoStore) {
  const std::string source = folder.path("source.tslw");
  ASSERT_TRUE(create(source));
  ScratchFolder copy_folder;
  const std::string bundle = copy_folder.path("bundle.tslw");
  ASSERT_TRUE(write_backup_bundle_file(source, source + ".notes-v1", bundle, as_bytes(kPassword),
                                       NetworkProfileId::mainnet()));
  const auto bundle_bytes = read_bytes(bundle);
  using platform::PlatformCall;
  // Each step of writing the carried store is faulted in turn: create, write, flush and rename
  // without replace.
  for (const auto call : {PlatformCall::CreateNew, PlatformCall::Write, PlatformCall::Flush,
                          PlatformCall::RenameNoReplace}) {
    SCOPED_TRACE(static_cast<int>(call));
    platform::ScopedFault fault(call, EIO, 0, 10);
    auto outcome = open(bundle);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "резервная копия проверена, но не удалось безопасно восстановить её заметки");
    EXPECT_GT(fault.calls_seen(), 0);
    // Neither a store nor a temporary file is left; the bundle is unchanged.
    EXPECT_EQ(copy_folder.names(), std::vector<std::string>{"bundle.tslw"});
    EXPECT_EQ(read_bytes(bundle), bundle_bytes);
  }
  // With no fault active, the same open succeeds and writes the store beside the bundle.
  auto restored = open(bundle);
  ASSERT_TRUE(restored) << restored.error();
  EXPECT_EQ(copy_folder.names(), (std::vector<std::string>{"bundle.tslw", "bundle.tslw.notes-v1"}));
}

TEST_F(WalletOpenJobs, BundleOfAnotherNetworkIsNamedAsSuch) {
  auto other = NetworkProfileId::mainnet();
  // Changing one byte of the mainnet id gives a profile the open job does not accept.
  other.bytes[30] = '4';
  const std::string source = folder.path("source.tslw");
  ASSERT_TRUE(create(source));
  const std::string bundle = folder.path("foreign.tslw");
  ASSERT_TRUE(write_backup_bundle_file(source, folder.path("none.notes-v1"), bundle, as_bytes(kPassword), other));
  const auto before = read_bytes(bundle);
  auto outcome = open(bundle);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(),
            "Резервная копия подлинная, но относится к другому сетевому профилю. Она не открыта и не изменена; "
            "сохраните исходный файл до появления процедуры миграции.");
  // A bundle for another network is left byte-for-byte unchanged and gets no store beside it.
  EXPECT_EQ(read_bytes(bundle), before);
  EXPECT_FALSE(std::filesystem::exists(bundle + ".notes-v1"));
}

}  // namespace
}  // namespace tessal::commands
