/*
 * Exercises the note store file functions inside a fresh scratch folder per test.
 * create_empty_note_store_file writes a fixed-size empty store and refuses a path that already
 * exists. replace_note_store_file round-trips notes, range and cursor. read_note_store_file is
 * driven through a table of failures: foreign seed, other network, oversized file and missing
 * file. restore_note_store_from_backup writes carried store bytes verbatim only when they open
 * under the given seed and network, and never over an existing file or after a failed check.
 */
#include <gtest/gtest.h>

#include "files/scratch_folder.hpp"
#include "files/wallet_fixtures.hpp"
#include "tessal/core/note_store.hpp"
#include "tessal/core/wallet_file_ops.hpp"

namespace tessal {
namespace {

using test::Bytes;
using test::read_bytes;
using test::ScratchFolder;
using test::write_bytes;

TEST(NoteStoreFiles, CreateEmptyThenReadBackAndNeverReplace) {
  ScratchFolder folder;
  // The store name is the wallet path with ".notes-v1" appended, the form note_store_path
  // produces.
  const auto path = folder / "w.tslw.notes-v1";
  const WalletSeed seed = test::fixture_seed();
  ASSERT_TRUE(create_empty_note_store_file(path, seed, NetworkProfileId::mainnet()));
  const Bytes first = read_bytes(path);
  // An empty store has a fixed size of 224,390 bytes.
  EXPECT_EQ(first.size(), 224'390u);
  auto opened = read_note_store_file(path, seed, NetworkProfileId::mainnet());
  ASSERT_TRUE(opened) << render(opened.error());
  EXPECT_TRUE(opened->notes.empty());
  // An empty store carries neither a range nor a cursor.
  EXPECT_FALSE(opened->range);
  EXPECT_FALSE(opened->cursor);

  // A second create must fail with AlreadyExists. It must leave the first bytes intact and leave
  // no temporary file behind, as the single folder entry shows.
  auto again = create_empty_note_store_file(path, seed, NetworkProfileId::mainnet());
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind, WalletCoreError::Kind::Io);
  EXPECT_EQ(again.error().io.kind, platform::IoErrorKind::AlreadyExists);
  EXPECT_EQ(read_bytes(path), first);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"w.tslw.notes-v1"});
}

TEST(NoteStoreFiles, ReplaceKeepsNotesRangeAndCursor) {
  ScratchFolder folder;
  const auto path = folder / "w.tslw.notes-v1";
  const WalletSeed seed = test::fixture_seed();
  ASSERT_TRUE(create_empty_note_store_file(path, seed, NetworkProfileId::mainnet()));
  const auto content = test::sample_content();
  // The store is created first, then replaced with the sample content. After reading back, the
  // folder still holds one file, so the replace leaves no temporary file.
  ASSERT_TRUE(replace_note_store_file(path, seed, NetworkProfileId::mainnet(), content.notes, content.range,
                                      content.cursor));
  auto opened = read_note_store_file(path, seed, NetworkProfileId::mainnet());
  ASSERT_TRUE(opened) << render(opened.error());
  test::expect_content(*opened, content);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"w.tslw.notes-v1"});
}

TEST(NoteStoreFiles, ReadingRefusesForeignDamagedAndMissingStores) {
  ScratchFolder folder;
  const WalletSeed seed = test::fixture_seed();
  ASSERT_TRUE(create_empty_note_store_file(folder / "store", seed, NetworkProfileId::mainnet()));
  // The row name calls this one byte over the limit, so the read limit is 14,352,518. The error
  // carries the 14,352,519 bytes actually read.
  write_bytes(folder / "oversized", Bytes(14'352'519, 0));
  // Each row brings its own seed, taken with clone(), and the exact WalletCoreError the read must
  // return.
  const struct {
    const char* name;
    std::filesystem::path path;
    NetworkProfileId network;
    WalletSeed seed;
    WalletCoreError error;
  } cases[] = {
      {"other seed", folder / "store", NetworkProfileId::mainnet(), test::fixture_seed(0x11),
       WalletCoreError::of_note_store(NoteStoreError::of(NoteStoreError::Kind::AuthenticationFailed))},
      {"other network", folder / "store", test::other_network(), seed.clone(),
       WalletCoreError::of_note_store(NoteStoreError::of(NoteStoreError::Kind::WrongNetwork))},
      {"one byte over the limit", folder / "oversized", NetworkProfileId::mainnet(), seed.clone(),
       WalletCoreError::of_note_store(NoteStoreError::store_too_large(14'352'519))},
      {"missing", folder / "missing", NetworkProfileId::mainnet(), seed.clone(),
       WalletCoreError::of_io(folder / "missing", WalletIoContext::OpenEncryptedWalletFile,
                              platform::io_error_from_os_code(ENOENT))},
  };
  // Each row reads its own path under its own seed and network. Any success, or any error other
  // than the row's, fails that row by name.
  for (const auto& row : cases) {
    auto opened = read_note_store_file(row.path, row.seed, row.network);
    ASSERT_FALSE(opened) << row.name;
    EXPECT_EQ(opened.error(), row.error) << row.name << ": " << render(opened.error());
  }
}

TEST(NoteStoreFiles, RestoreWritesTheCarriedBytesExactly) {
  ScratchFolder folder;
  const WalletSeed seed = test::fixture_seed();
  const auto content = test::sample_content();
  // Seals the sample content into the byte form a backup carries, without touching the disk.
  auto carried = seal_note_store(seed, NetworkProfileId::mainnet(), content.notes, content.range, content.cursor);
  ASSERT_TRUE(carried);
  const auto path = folder / "w.tslw.notes-v1";
  ASSERT_TRUE(restore_note_store_from_backup(path, seed, NetworkProfileId::mainnet(), *carried));
  // The restored file holds the carried bytes exactly, not a reseal of their content.
  EXPECT_EQ(read_bytes(path), *carried);

  // Restoring again onto the same path fails with AlreadyExists and leaves the first restore's
  // bytes as they were.
  auto again = restore_note_store_from_backup(path, seed, NetworkProfileId::mainnet(), *carried);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().io.kind, platform::IoErrorKind::AlreadyExists);
  EXPECT_EQ(read_bytes(path), *carried);
}

TEST(NoteStoreFiles, RestoreWritesNothingForAStoreThatDoesNotOpen) {
  const WalletSeed seed = test::fixture_seed();
  // A validly sealed empty store, but for the other network, so it fails only on the network
  // check.
  auto foreign = seal_note_store_notes_only(seed, test::other_network(), {});
  ASSERT_TRUE(foreign);
  // The expected error comes from check_note_store_container itself, so the test does not pin
  // which container error 300 bytes of 0x5A produce.
  const Bytes garbage(300, 0x5A);
  const struct {
    const char* name;
    Bytes carried;
    WalletCoreError error;
  } cases[] = {
      {"other network", *foreign,
       WalletCoreError::of_note_store(NoteStoreError::of(NoteStoreError::Kind::WrongNetwork))},
      {"not a store", garbage, WalletCoreError::of_note_store(check_note_store_container(garbage).error())},
  };
  for (const auto& row : cases) {
    // A new folder per row, so an empty folder afterwards shows the refused restore created no
    // file, not even a temporary one.
    ScratchFolder folder;
    auto restored = restore_note_store_from_backup(folder / "n", seed, NetworkProfileId::mainnet(), row.carried);
    ASSERT_FALSE(restored) << row.name;
    EXPECT_EQ(restored.error(), row.error) << row.name;
    EXPECT_TRUE(folder.entries().empty()) << row.name;
  }
}

}  // namespace
}  // namespace tessal
