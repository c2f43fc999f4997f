/*
 * Tests the wallet-level file operations end to end in scratch folders. write_new_wallet_file
 * checks the password, then creates an 82-byte plain file and never replaces one. open_wallet_file
 * picks the form from the first six bytes, "TSLW", 0 and a version byte: 3 reads as a bundle,
 * anything else as a plain file. write_backup_bundle_file reads a source wallet and the store
 * beside it, reseals that store into a new bundle, and refuses an existing destination. A bundle
 * source with nothing beside it passes its carried store through unchanged.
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
using test::kPassword;
using test::read_bytes;
using test::ScratchFolder;
using test::write_bytes;

const NetworkProfileId kMainnet = NetworkProfileId::mainnet();

TEST(WalletFileOps, PlainWalletRoundTrip) {
  ScratchFolder folder;
  const auto path = folder / "w.tslw";
  const WalletSeed seed = test::fixture_seed();
  ASSERT_TRUE(write_new_wallet_file(path, seed, kPassword));
  const Bytes written = read_bytes(path);
  // A plain wallet file is exactly 82 bytes.
  ASSERT_EQ(written.size(), 82u);

  auto opened = open_wallet_file(path, kPassword, kMainnet);
  ASSERT_TRUE(opened) << render(opened.error());
  // Opening returns the sealed seed as the file's exact bytes, alongside the decrypted seed.
  EXPECT_EQ(Bytes(opened->sealed_seed.begin(), opened->sealed_seed.end()), written);
  EXPECT_FALSE(opened->carried_note_store);
  EXPECT_TRUE(test::same_seed(opened->seed, seed));

  auto wrong = open_wallet_file(path, test::kNewPassword, kMainnet);
  ASSERT_FALSE(wrong);
  // A wrong password gives one combined error kind, with no lengths attached.
  EXPECT_EQ(wrong.error(), WalletCoreError::of_portable_vault({SeedVaultError::Kind::WrongPasswordOrCorrupt}));

  // A different seed (0x33) at the same path is refused, and the first file's bytes stay as they
  // were.
  auto again = write_new_wallet_file(path, test::fixture_seed(0x33), kPassword);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().context, WalletIoContext::CreateWithoutReplacing);
  EXPECT_EQ(again.error().io.kind, platform::IoErrorKind::AlreadyExists);
  EXPECT_EQ(read_bytes(path), written);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"w.tslw"});
}

TEST(WalletFileOps, WritingANewWalletChecksThePasswordFirst) {
  ScratchFolder folder;
  // Eleven bytes fail the twelve-byte minimum before any file is created, so the folder stays
  // empty.
  auto result = write_new_wallet_file(folder / "w.tslw", test::fixture_seed(), as_bytes("elevenbytes"));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), WalletCoreError::of_portable_vault({SeedVaultError::Kind::PasswordTooShort, 11, 12}));
  EXPECT_TRUE(folder.entries().empty());
}

TEST(WalletFileOps, OpenTellsBundlesFromPlainFilesByTheirFirstSixBytes) {
  ScratchFolder folder;
  // The version-2 header marks a plain file, so 83 bytes fail the plain-file length check (83
  // against 82) instead of being tried as a bundle.
  Bytes long_plain(83, 0);
  std::copy_n("TSLW\0\2", 6, long_plain.begin());
  // The version-3 header marks a bundle, and this size lies over the bundle read limit, giving
  // TooLarge.
  Bytes oversized(14'352'663, 0);
  std::copy_n("TSLW\0\3", 6, oversized.begin());
  const struct {
    const char* name;
    Bytes bytes;
    WalletCoreError error;
    const char* text;
  } cases[] = {
      {"83 bytes", long_plain, WalletCoreError::of_portable_vault({SeedVaultError::Kind::InvalidLength, 83, 82}),
       "portable wallet vault failed: encrypted wallet seed must be 82 bytes, got 83"},
      {"bundle header alone", Bytes{'T', 'S', 'L', 'W', 0, 3},
       WalletCoreError::of_backup(BackupError::of(BackupError::Kind::InvalidLength)),
       "wallet backup failed: backup bundle has an invalid length"},
      {"version 2 header alone", Bytes{'T', 'S', 'L', 'W', 0, 2},
       WalletCoreError::of_portable_vault({SeedVaultError::Kind::InvalidLength, 6, 82}), nullptr},
      {"empty", Bytes{}, WalletCoreError::of_portable_vault({SeedVaultError::Kind::InvalidLength, 0, 82}), nullptr},
      {"bundle over the limit", oversized, WalletCoreError::of_backup(BackupError::of(BackupError::Kind::TooLarge)),
       nullptr},
  };
  for (const auto& row : cases) {
    write_bytes(folder / "w.tslw", row.bytes);
    auto opened = open_wallet_file(folder / "w.tslw", kPassword, kMainnet);
    ASSERT_FALSE(opened) << row.name;
    EXPECT_EQ(opened.error(), row.error) << row.name;
    // Only rows with text also pin the rendered message.
    if (row.text) {
      EXPECT_EQ(render(opened.error()), row.text);
    }
  }
  // A missing wallet fails at open with NotFound.
  auto missing = open_wallet_file(folder / "missing.tslw", kPassword, kMainnet);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().context, WalletIoContext::OpenEncryptedWalletFile);
  EXPECT_EQ(missing.error().io.kind, platform::IoErrorKind::NotFound);
}

TEST(WalletFileOps, BackupOfAPlainWalletCarriesAnEmptyStoreAndNeverReplaces) {
  ScratchFolder folder;
  const WalletSeed seed = test::fixture_seed();
  const auto source = folder / "w.tslw";
  ASSERT_TRUE(write_new_wallet_file(source, seed, kPassword));
  const Bytes source_bytes = read_bytes(source);

  // No store lies beside the plain wallet, so the bundle carries an empty store sealed for this
  // seed.
  ASSERT_TRUE(write_backup_bundle_file(source, note_store_path(source), folder / "b.tslw", kPassword, kMainnet));
  auto opened = open_wallet_file(folder / "b.tslw", kPassword, kMainnet);
  ASSERT_TRUE(opened) << render(opened.error());
  ASSERT_TRUE(opened->carried_note_store);
  EXPECT_TRUE(test::same_seed(opened->seed, seed));
  auto store = test::check_and_open(*opened->carried_note_store, seed);
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->notes.empty());
  EXPECT_FALSE(store->range);
  EXPECT_FALSE(store->cursor);

  // A backup of the bundle, with no note store beside it, carries its store unchanged.
  ASSERT_TRUE(write_backup_bundle_file(folder / "b.tslw", note_store_path(folder / "b.tslw"), folder / "c.tslw",
                                       kPassword, kMainnet));
  // backup_bytes is the first bundle, b.tslw, whose carried store c.tslw must repeat byte for
  // byte.
  const Bytes backup_bytes = read_bytes(folder / "b.tslw");
  EXPECT_EQ(test::carried_store_of(read_bytes(folder / "c.tslw")), test::carried_store_of(backup_bytes));

  // The destination b.tslw already exists, so the call fails naming that path. Neither the
  // existing bundle nor the source changes.
  auto existing = write_backup_bundle_file(source, note_store_path(source), folder / "b.tslw", kPassword, kMainnet);
  ASSERT_FALSE(existing);
  EXPECT_EQ(existing.error().context, WalletIoContext::CreateWithoutReplacing);
  EXPECT_EQ(existing.error().io.kind, platform::IoErrorKind::AlreadyExists);
  EXPECT_EQ(existing.error().path, folder / "b.tslw");
  EXPECT_EQ(read_bytes(folder / "b.tslw"), backup_bytes);
  EXPECT_EQ(read_bytes(source), source_bytes);
  // Exactly the three wallets remain, so no failed or finished write left a temporary file.
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"b.tslw", "c.tslw", "w.tslw"}));
}

TEST(WalletFileOps, BackupCarriesTheNoteStoreBesideTheSource) {
  ScratchFolder folder;
  const WalletSeed seed = test::fixture_seed();
  const auto source = folder / "w.tslw";
  ASSERT_TRUE(write_new_wallet_file(source, seed, kPassword));
  const auto content = test::sample_content();
  ASSERT_TRUE(replace_note_store_file(note_store_path(source), seed, kMainnet, content.notes, content.range,
                                      content.cursor));

  ASSERT_TRUE(write_backup_bundle_file(source, note_store_path(source), folder / "b.tslw", kPassword, kMainnet));
  const Bytes carried = test::carried_store_of(read_bytes(folder / "b.tslw"));
  // The carried store is resealed, so its bytes differ from the file beside the source even though
  // it opens to the same content.
  EXPECT_NE(carried, read_bytes(note_store_path(source)));  // sealed afresh
  auto store = test::check_and_open(carried, seed);
  ASSERT_TRUE(store);
  test::expect_content(*store, content);

  // Opening a bundle returns what it carries, whatever lies beside it.
  ASSERT_TRUE(create_empty_note_store_file(note_store_path(folder / "b.tslw"), seed, kMainnet));
  auto opened = open_wallet_file(folder / "b.tslw", kPassword, kMainnet);
  ASSERT_TRUE(opened);
  EXPECT_EQ(*opened->carried_note_store, carried);
}

TEST(WalletFileOps, BackupRefusesAStoreBesideThatDoesNotOpen) {
  ScratchFolder folder;
  const WalletSeed seed = test::fixture_seed();
  const auto source = folder / "w.tslw";
  ASSERT_TRUE(write_new_wallet_file(source, seed, kPassword));
  // The store beside is sealed under another seed (0x44). Backup fails authenticating it and
  // creates no bundle.
  ASSERT_TRUE(create_empty_note_store_file(note_store_path(source), test::fixture_seed(0x44), kMainnet));
  auto result = write_backup_bundle_file(source, note_store_path(source), folder / "b.tslw", kPassword, kMainnet);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            WalletCoreError::of_note_store(NoteStoreError::of(NoteStoreError::Kind::AuthenticationFailed)));
  EXPECT_FALSE(std::filesystem::exists(folder / "b.tslw"));

  // A missing source fails at open with NotFound before any destination is touched.
  auto missing = write_backup_bundle_file(folder / "none.tslw", note_store_path(folder / "none.tslw"),
                                          folder / "b.tslw", kPassword, kMainnet);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().context, WalletIoContext::OpenEncryptedWalletFile);
  EXPECT_EQ(missing.error().io.kind, platform::IoErrorKind::NotFound);
}

}  // namespace
}  // namespace tessal
