/*
 * Tests change_wallet_file_password on both wallet forms: a plain 82-byte sealed seed file and a
 * backup bundle that carries a note store. A suite fixture seals one of each once and each test
 * writes those bytes into its own scratch folder. A plain file reached through a symlink is
 * rewritten at its target and the link is kept. A bundle keeps its own carried store when nothing
 * lies beside it and takes the store beside it when one does, leaving that file untouched. Each
 * failure leaves every file byte-identical, and a missing wallet fails while its path is resolved.
 */
#include <gtest/gtest.h>

#include "files/scratch_folder.hpp"
#include "files/wallet_fixtures.hpp"
#include "tessal/core/note_store.hpp"
#include "tessal/core/wallet_file_ops.hpp"
#include "tessal/core/wallet_files.hpp"

namespace tessal {
namespace {

using test::Bytes;
using test::kNewPassword;
using test::kPassword;
using test::read_bytes;
using test::ScratchFolder;
using test::write_bytes;

// Every call here uses mainnet.
const NetworkProfileId kMainnet = NetworkProfileId::mainnet();

// One plain wallet file and one bundle (with an empty store), sealed once.
class PasswordChangeTest : public ::testing::Test {
 protected:
  // Runs once before the suite's tests, which all reuse these bytes. A failed ASSERT_TRUE returns
  // from setup early and leaves the remaining pointers null.
  static void SetUpTestSuite() {
    const WalletSeed seed = test::fixture_seed();
    auto sealed = seal_wallet_seed(seed, kPassword);
    ASSERT_TRUE(sealed);
    plain_ = new Bytes(sealed->begin(), sealed->end());
    // An empty store for mainnet is sealed and wrapped in a bundle under kPassword with the same
    // seed.
    auto store = seal_note_store_notes_only(seed, kMainnet, {});
    ASSERT_TRUE(store);
    auto bundle = create_backup_bundle(seed, kPassword, kMainnet, *store);
    ASSERT_TRUE(bundle);
    bundle_ = new Bytes(std::move(*bundle));
  }
  // Frees the shared buffers after the suite's last test.
  static void TearDownTestSuite() {
    delete plain_;
    delete bundle_;
  }

  static Bytes* plain_;
  static Bytes* bundle_;
};

// Null until SetUpTestSuite fills them.
Bytes* PasswordChangeTest::plain_ = nullptr;
Bytes* PasswordChangeTest::bundle_ = nullptr;

TEST_F(PasswordChangeTest, APlainFileStaysPlainThroughALink) {
  ScratchFolder folder;
  write_bytes(folder / "w.tslw", *plain_);
  // The change is made through link.tslw, which points at w.tslw.
  std::filesystem::create_symlink(folder / "w.tslw", folder / "link.tslw");
  ASSERT_TRUE(change_wallet_file_password(folder / "link.tslw", kPassword, kNewPassword, kMainnet));

  // The link survives as a link and the folder still holds just the two names. The new content
  // therefore reached w.tslw itself, and no temporary file remains.
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.tslw"));
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"link.tslw", "w.tslw"}));
  const Bytes changed = read_bytes(folder / "w.tslw");
  // The file stays a plain 82-byte seed file. Its bytes change under the new password and it opens
  // to the same seed.
  ASSERT_EQ(changed.size(), 82u);
  EXPECT_NE(changed, *plain_);
  auto opened = open_wallet_file(folder / "w.tslw", kNewPassword, kMainnet);
  ASSERT_TRUE(opened) << render(opened.error());
  EXPECT_FALSE(opened->carried_note_store);
  EXPECT_TRUE(test::same_seed(opened->seed, test::fixture_seed()));
}

TEST_F(PasswordChangeTest, ABundleWithoutAStoreBesideKeepsItsOwn) {
  ScratchFolder folder;
  write_bytes(folder / "b.tslw", *bundle_);
  ASSERT_TRUE(change_wallet_file_password(folder / "b.tslw", kPassword, kNewPassword, kMainnet));

  EXPECT_EQ(folder.entries(), std::vector<std::string>{"b.tslw"});
  auto opened = open_wallet_file(folder / "b.tslw", kNewPassword, kMainnet);
  ASSERT_TRUE(opened) << render(opened.error());
  ASSERT_TRUE(opened->carried_note_store);
  // With nothing beside it, the rewritten bundle carries byte for byte the store the original
  // bundle carried.
  EXPECT_EQ(*opened->carried_note_store, test::carried_store_of(*bundle_));
  EXPECT_TRUE(test::same_seed(opened->seed, test::fixture_seed()));
}

TEST_F(PasswordChangeTest, ABundleTakesTheStoreBesideIt) {
  ScratchFolder folder;
  write_bytes(folder / "b.tslw", *bundle_);
  const auto content = test::sample_content();
  // The store beside a wallet lives at the wallet path plus ".notes-v1". Here it is filled with
  // the sample content.
  const auto beside = note_store_path(folder / "b.tslw");
  ASSERT_TRUE(replace_note_store_file(beside, test::fixture_seed(), kMainnet, content.notes, content.range,
                                      content.cursor));
  const Bytes beside_bytes = read_bytes(beside);
  ASSERT_TRUE(change_wallet_file_password(folder / "b.tslw", kPassword, kNewPassword, kMainnet));

  // The store beside is only read. Its file keeps its bytes.
  EXPECT_EQ(read_bytes(beside), beside_bytes);
  auto opened = open_wallet_file(folder / "b.tslw", kNewPassword, kMainnet);
  ASSERT_TRUE(opened) << render(opened.error());
  ASSERT_TRUE(opened->carried_note_store);
  // The carried store now opens to the sample content, so it came from the file beside the bundle,
  // not from the bundle's own empty store.
  auto store = test::check_and_open(*opened->carried_note_store, test::fixture_seed());
  ASSERT_TRUE(store);
  test::expect_content(*store, content);
}

TEST_F(PasswordChangeTest, FailuresWriteNothing) {
  // Eleven bytes, one short of the twelve-byte minimum the error reports.
  const auto too_short = as_bytes("elevenbytes");
  const auto wrong_password = SeedVaultError{SeedVaultError::Kind::WrongPasswordOrCorrupt};
  const struct {
    const char* name;
    const Bytes* file;
    bool store_beside;
    ByteView current;
    ByteView replacement;
    WalletCoreError error;
  } cases[] = {
      {"plain, wrong password", plain_, false, kNewPassword, kNewPassword,
       WalletCoreError::of_portable_vault(wrong_password)},
      {"plain, 11-byte new password", plain_, false, kPassword, too_short,
       WalletCoreError::of_portable_vault({SeedVaultError::Kind::PasswordTooShort, 11, 12})},
      {"bundle, wrong password", bundle_, true, kNewPassword, kNewPassword,
       WalletCoreError::of_backup(BackupError::of_seed(wrong_password))},
      {"bundle, 11-byte new password", bundle_, true, kPassword, too_short,
       WalletCoreError::of_portable_vault({SeedVaultError::Kind::PasswordTooShort, 11, 12})},
  };
  for (const auto& row : cases) {
    ScratchFolder folder;
    const auto path = folder / "w.tslw";
    write_bytes(path, *row.file);
    // Bundle rows also get an empty store beside them, so a failure must leave that file unchanged
    // too.
    if (row.store_beside) {
      ASSERT_TRUE(create_empty_note_store_file(note_store_path(path), test::fixture_seed(), kMainnet));
    }
    // Snapshots the folder before the call so any added or removed file shows up in the comparison
    // below.
    const auto entries = folder.entries();
    const Bytes beside = row.store_beside ? read_bytes(note_store_path(path)) : Bytes{};

    auto changed = change_wallet_file_password(path, row.current, row.replacement, kMainnet);
    ASSERT_FALSE(changed) << row.name;
    EXPECT_EQ(changed.error(), row.error) << row.name;
    EXPECT_EQ(read_bytes(path), *row.file) << row.name;
    EXPECT_EQ(folder.entries(), entries) << row.name;
    if (row.store_beside) {
      EXPECT_EQ(read_bytes(note_store_path(path)), beside) << row.name;
    }
  }
}

TEST(PasswordChange, AMissingWalletFailsWhileResolvingItsPath) {
  ScratchFolder folder;
  auto changed = change_wallet_file_password(folder / "missing.tslw", kPassword, kNewPassword, kMainnet);
  ASSERT_FALSE(changed);
  // A missing file fails at ResolveWalletBackupPath rather than at open, so the path is resolved
  // before the wallet is read.
  EXPECT_EQ(changed.error(), WalletCoreError::of_io(folder / "missing.tslw", WalletIoContext::ResolveWalletBackupPath,
                                                    platform::io_error_from_os_code(ENOENT)));
}

}  // namespace
}  // namespace tessal
