/*
 * Tests the low-level file primitives behind the wallet operations. read_file_limited returns at
 * most limit + 1 bytes, sizes its buffer by the file, and names the step that failed.
 * replace_file_atomic and create_file_exclusive write through a temporary file that is flushed and
 * renamed into place, with a final directory sync. ScopedFault makes one PlatformCall fail with a
 * chosen errno after a number of untouched calls. check_fault uses it at each step in turn to pin
 * the error context and the files left behind. note_store_path and the rendering of
 * WalletCoreError are checked last.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "files/scratch_folder.hpp"
#include "note_store/allocation_counter.hpp"
#include "tessal/core/wallet_files.hpp"
#include "tessal/platform/fault_injection.hpp"

namespace tessal {
namespace {

using platform::IoErrorKind;
using platform::PlatformCall;
using platform::ScopedFault;
using test::read_bytes;
using test::ScratchFolder;
using test::write_bytes;

// Byte i is seed + 7 * i modulo 256. Seed 1 gives 1, 8, 15, and so on, so any shift or truncation
// changes the bytes compared.
std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
  return bytes;
}

// kOld has the 82-byte size of a plain wallet file. kNew is 4096 bytes, so old and new content are
// always told apart.
const std::vector<std::uint8_t> kOld = pattern(82, 1);
const std::vector<std::uint8_t> kNew = pattern(4096, 9);

TEST(ReadFileLimited, ReturnsAtMostOneByteBeyondTheLimit) {
  const struct {
    std::size_t file_size;
    std::size_t limit;
    std::size_t returned;
  } cases[] = {
      {0, 82, 0}, {82, 82, 82}, {83, 82, 83}, {1'000'000, 82, 83}, {5, 0, 1}, {81, 82, 81},
  };
  // Rows show the limit + 1 cut: a 1,000,000-byte file under limit 82 returns 83 bytes, and limit
  // 0 on a 5-byte file returns 1. Files at or under the limit (0, 81, 82) return whole.
  for (const auto& row : cases) {
    ScratchFolder folder;
    const auto content = pattern(row.file_size, 3);
    write_bytes(folder / "w", content);
    auto read = read_file_limited(folder / "w", row.limit);
    ASSERT_TRUE(read) << row.file_size;
    EXPECT_EQ(*read, std::vector<std::uint8_t>(content.begin(), content.begin() + row.returned)) << row.file_size;
  }
}

// The buffer follows the file's length, not the limit: opening a small wallet
// under the bundle limit must not reserve (and zero) 14 MB for each read.
TEST(ReadFileLimited, TheBufferFollowsTheFileLengthNotTheLimit) {
  const struct {
    std::size_t file_size;
    std::size_t limit;
  } cases[] = {
      {82, kBackupBundleReadLimit}, {224'390, kNoteStoreReadLimit}, {0, kBackupBundleReadLimit}, {5'000, 82},
  };
  for (const auto& row : cases) {
    ScratchFolder folder;
    const auto content = pattern(row.file_size, 5);
    write_bytes(folder / "w", content);
    // The counter records allocations only while it is in scope, here around the read.
    const test::AllocationCounter allocations;
    auto read = read_file_limited(folder / "w", row.limit);
    ASSERT_TRUE(read) << row.file_size;
    EXPECT_EQ(read->size(), std::min(row.file_size, row.limit + 1)) << row.file_size;
    // The bound is min(file, limit) + 1 with a 4,096-byte floor. A 224,390-byte store may use
    // 224,391 bytes. An 82-byte wallet under the bundle limit, or a 5,000-byte file under limit
    // 82, may use up to 4,096 bytes (max(83, 4096)), far below the bundle limit.
    EXPECT_LE(allocations.largest(), std::max<std::size_t>(std::min(row.file_size, row.limit) + 1, 4096))
        << row.file_size;
  }
}

#ifdef __linux__
// Files under /proc report a length of 0 but have content: a file longer than
// its reported length is still read to its end, and still cut at limit + 1.
TEST(ReadFileLimited, AFileLongerThanItsReportedLengthIsReadToItsEnd) {
  const std::filesystem::path path = "/proc/self/cmdline";
  std::ifstream stream(path, std::ios::binary);
  const std::vector<std::uint8_t> content{std::istreambuf_iterator<char>(stream), {}};
  ASSERT_GT(content.size(), 8u);
  // The file's reported size is 0 while its content runs past 8 bytes, which is the case under
  // test.
  ASSERT_EQ(std::filesystem::file_size(path), 0u);

  auto whole = read_file_limited(path, kNoteStoreReadLimit);
  ASSERT_TRUE(whole);
  EXPECT_EQ(*whole, content);
  // Limit 5 gives 6 bytes, one past the limit, even though the reported size was 0.
  auto cut = read_file_limited(path, 5);
  ASSERT_TRUE(cut);
  EXPECT_EQ(*cut, std::vector<std::uint8_t>(content.begin(), content.begin() + 6));
}
#endif

TEST(ReadFileLimited, ALimitWithoutSuccessorIsAnAllocationFailure) {
  ScratchFolder folder;
  write_bytes(folder / "w", kOld);
  // With SIZE_MAX as the limit, limit + 1 has no value, and the call reports AllocationFailed
  // under the portable vault kind rather than wrapping to 0.
  auto read = read_file_limited(folder / "w", std::numeric_limits<std::size_t>::max());
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), WalletCoreError::of_portable_vault({SeedVaultError::Kind::AllocationFailed}));
}

TEST(ReadFileLimited, AMissingFileIsNotFoundAtOpen) {
  ScratchFolder folder;
  const auto path = folder / "missing.tslw";
  auto read = read_file_limited(path, 82);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().kind, WalletCoreError::Kind::Io);
  EXPECT_EQ(read.error().context, WalletIoContext::OpenEncryptedWalletFile);
  EXPECT_EQ(read.error().io.kind, IoErrorKind::NotFound);
  EXPECT_EQ(read.error().path, path);
  // The message has the form: cannot <context phrase> at <path>: <strerror text> (os error
  // <code>).
  EXPECT_EQ(render(read.error()), "cannot open encrypted wallet file at " + path.string() + ": " +
                                      std::strerror(ENOENT) + " (os error 2)");
}

// Both the length query of the open file and the read itself are the read step.
TEST(ReadFileLimited, AFailedLengthQueryOrReadNamesTheReadStep) {
  // Each pass makes one of the two calls fail with EIO. SCOPED_TRACE reports which, as its numeric
  // value.
  for (const PlatformCall failing : {PlatformCall::Size, PlatformCall::Read}) {
    SCOPED_TRACE(static_cast<int>(failing));
    ScratchFolder folder;
    write_bytes(folder / "w", kOld);
    ScopedFault fault(failing, EIO);
    auto read = read_file_limited(folder / "w", 82);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), WalletCoreError::of_io(folder / "w", WalletIoContext::ReadEncryptedWalletFile,
                                                   platform::io_error_from_os_code(EIO)));
  }
}

TEST(ReplaceFileAtomic, CreatesOrReplacesAndLeavesNoTemporary) {
  // The result must be the same whether the target is absent or already holds kOld, and the
  // temporary name must be gone afterwards.
  for (const bool existing : {false, true}) {
    ScratchFolder folder;
    if (existing) write_bytes(folder / "w.tslw", kOld);
    ASSERT_TRUE(replace_file_atomic(folder / "w.tslw", kNew));
    EXPECT_EQ(read_bytes(folder / "w.tslw"), kNew);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"w.tslw"});
  }
}

TEST(ReplaceFileAtomic, APathWithoutAFileNameFailsAtCreation) {
  // Neither path has a file name to build a temporary beside, so both fail at the creation step.
  for (const std::filesystem::path path : {"/", "/tmp/.."}) {
    auto result = replace_file_atomic(path, kNew);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().context, WalletIoContext::CreateAtomicWalletFile) << path;
  }
}

TEST(CreateFileExclusive, CreatesAnOwnerOnlyFile) {
  ScratchFolder folder;
  ASSERT_TRUE(create_file_exclusive(folder / "w.tslw", kNew));
  EXPECT_EQ(read_bytes(folder / "w.tslw"), kNew);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"w.tslw"});
  struct stat status {};
  ASSERT_EQ(::stat((folder / "w.tslw").c_str(), &status), 0);
  // Only the owner may read and write the created file (mode 0600).
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(CreateFileExclusive, NeverReplacesAnExistingFile) {
  ScratchFolder folder;
  write_bytes(folder / "w.tslw", kOld);
  auto result = create_file_exclusive(folder / "w.tslw", kNew);
  ASSERT_FALSE(result);
  // The clash is reported at the no-replace step, not at temporary creation. The table below maps
  // a failed RenameNoReplace to this same context.
  EXPECT_EQ(result.error().context, WalletIoContext::CreateWithoutReplacing);
  EXPECT_EQ(result.error().io.kind, IoErrorKind::AlreadyExists);
  EXPECT_EQ(result.error().path, folder / "w.tslw");
  EXPECT_EQ(read_bytes(folder / "w.tslw"), kOld);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"w.tslw"});
}

TEST(CreateFileExclusive, GivesUpWhenEveryTemporaryNameIsTaken) {
  ScratchFolder folder;
  // Skip 0 and a count of 65,536 make every temporary-name attempt see EEXIST. The call gives up
  // after exactly that many tries and leaves nothing in the folder.
  ScopedFault taken(PlatformCall::CreateNew, EEXIST, 0, 65'536);
  auto result = create_file_exclusive(folder / "w.tslw", kNew);
  ASSERT_FALSE(result);
  EXPECT_EQ(taken.calls_seen(), 65'536);
  EXPECT_EQ(result.error().context, WalletIoContext::CreateTemporaryEncryptedWalletFile);
  EXPECT_EQ(result.error().io.kind, IoErrorKind::AlreadyExists);
  EXPECT_TRUE(folder.entries().empty());
}

// One row per step: a failure there must leave the target whole, old or new,
// and nothing but the target (and, after a failed commit, the complete
// temporary file) in the folder.
enum class Outcome { Old, New };

// skip is how many matching calls run normally before the injected EIO, so Flush with skip 1 fails
// the second flush. target and temporary_remains state what the folder must hold afterwards.
struct StepFault {
  PlatformCall call;
  int skip;
  std::optional<WalletIoContext> context;  // none: DirectorySync
  Outcome target;
  bool temporary_remains;
};

// Runs one write under one injected fault, then checks the error, the target and any leftover
// files. The inner block ends the fault before the checks run.
void check_fault(const StepFault& row, bool existing, bool replace) {
  ScratchFolder folder;
  const auto target = folder / "w.tslw";
  if (existing) write_bytes(target, kOld);
  Expected<void, WalletCoreError> result;
  {
    ScopedFault fault(row.call, EIO, row.skip);
    result = replace ? replace_file_atomic(target, kNew) : create_file_exclusive(target, kNew);
  }
  // Identifies the row in failure messages as <call number>/<skip>.
  const std::string label = std::to_string(static_cast<int>(row.call)) + "/" + std::to_string(row.skip);
  ASSERT_FALSE(result) << label;
  if (row.context) {
    EXPECT_EQ(result.error(), WalletCoreError::of_io(target, *row.context, platform::io_error_from_os_code(EIO)))
        << label;
  } else {
    EXPECT_EQ(result.error(), WalletCoreError::of_directory_sync(target, platform::io_error_from_os_code(EIO)))
        << label;
  }
  // A New target must hold kNew. An Old target must still hold kOld, or still be absent if there
  // was none.
  if (row.target == Outcome::New) {
    EXPECT_EQ(read_bytes(target), kNew) << label;
  } else if (existing) {
    EXPECT_EQ(read_bytes(target), kOld) << label;
  } else {
    EXPECT_FALSE(std::filesystem::exists(target)) << label;
  }
  std::vector<std::string> others;
  for (const auto& name : folder.entries()) {
    if (name != "w.tslw") others.push_back(name);
  }
  if (row.temporary_remains) {
    ASSERT_EQ(others.size(), 1u) << label;
    // A leftover temporary is named "." + the target name + "." plus six more characters, and
    // holds the complete new content.
    EXPECT_EQ(others[0].rfind(".w.tslw.", 0), 0u) << label;
    EXPECT_EQ(others[0].size(), std::string(".w.tslw.").size() + 6) << label;
    EXPECT_EQ(read_bytes(folder / others[0]), kNew) << label;
  } else {
    EXPECT_TRUE(others.empty()) << label;
  }
}

TEST(ReplaceFileAtomic, AFailureAtAnyStepLeavesTheTargetWhole) {
  // Replace order is create the temporary, write, flush (sync), flush again, close, rename, sync
  // the directory. The second flush, close and rename fail as the commit and leave the full
  // temporary. Only a failed directory sync comes after the target already holds kNew.
  const StepFault steps[] = {
      {PlatformCall::CreateNew, 0, WalletIoContext::CreateAtomicWalletFile, Outcome::Old, false},
      {PlatformCall::Write, 0, WalletIoContext::WriteEncryptedWalletFile, Outcome::Old, false},
      {PlatformCall::Flush, 0, WalletIoContext::SyncEncryptedWalletFile, Outcome::Old, false},
      {PlatformCall::Flush, 1, WalletIoContext::CommitEncryptedWalletFile, Outcome::Old, true},
      {PlatformCall::Close, 0, WalletIoContext::CommitEncryptedWalletFile, Outcome::Old, true},
      {PlatformCall::Rename, 0, WalletIoContext::CommitEncryptedWalletFile, Outcome::Old, true},
      {PlatformCall::SyncDirectory, 0, std::nullopt, Outcome::New, false},
  };
  // Every step is run once over an existing target and once with none.
  for (const bool existing : {true, false}) {
    for (const auto& row : steps) check_fault(row, existing, /*replace=*/true);
  }
}

TEST(CreateFileExclusive, AFailureAtAnyStepLeavesNothingHalfWritten) {
  // Exclusive order is create the temporary, write, flush, no-replace rename, then a second flush
  // and close, then the directory sync. Failures after the rename leave the target new and, like
  // every row here, no temporary.
  const StepFault steps[] = {
      {PlatformCall::CreateNew, 0, WalletIoContext::CreateTemporaryEncryptedWalletFile, Outcome::Old, false},
      {PlatformCall::Write, 0, WalletIoContext::WriteEncryptedWalletFile, Outcome::Old, false},
      {PlatformCall::Flush, 0, WalletIoContext::SyncEncryptedWalletFile, Outcome::Old, false},
      {PlatformCall::RenameNoReplace, 0, WalletIoContext::CreateWithoutReplacing, Outcome::Old, false},
      {PlatformCall::Flush, 1, WalletIoContext::SyncCreatedEncryptedWalletFile, Outcome::New, false},
      {PlatformCall::Close, 0, WalletIoContext::SyncCreatedEncryptedWalletFile, Outcome::New, false},
      {PlatformCall::SyncDirectory, 0, std::nullopt, Outcome::New, false},
  };
  // Only an absent target is tried here; an existing one would stop at the no-replace rename, as
  // the tests above show.
  for (const auto& row : steps) check_fault(row, /*existing=*/false, /*replace=*/false);
}

TEST(CreateFileExclusive, AFailedCleanupStillReportsTheFirstFailure) {
  ScratchFolder folder;
  write_bytes(folder / "w.tslw", kOld);
  // The clash with the existing file triggers removal of the temporary. That removal fails with
  // EACCES, seen once, yet the error returned is still the AlreadyExists from the rename.
  ScopedFault cleanup(PlatformCall::Remove, EACCES);
  auto result = create_file_exclusive(folder / "w.tslw", kNew);
  ASSERT_FALSE(result);
  EXPECT_EQ(cleanup.calls_seen(), 1);
  EXPECT_EQ(result.error().context, WalletIoContext::CreateWithoutReplacing);
  EXPECT_EQ(result.error().io.kind, IoErrorKind::AlreadyExists);
  EXPECT_EQ(read_bytes(folder / "w.tslw"), kOld);
}

TEST(NoteStorePath, AppendsTheSuffixToTheWholePath) {
  const struct {
    const char* wallet;
    const char* notes;
  } cases[] = {
      {"/home/a/main.tslw", "/home/a/main.tslw.notes-v1"},
      {"/a.b/wallet", "/a.b/wallet.notes-v1"},
      {"D:\\a.b\\wallet.tslw", "D:\\a.b\\wallet.tslw.notes-v1"},
      {"wallet.tslw", "wallet.tslw.notes-v1"},
  };
  // The suffix is appended to the full path text. Dots in directory names and an existing ".tslw"
  // are kept, and backslashes are compared as plain characters in native().
  for (const auto& row : cases) EXPECT_EQ(note_store_path(row.wallet).native(), row.notes);
}

TEST(WalletCoreError, RendersEveryVariant) {
  const auto eio = platform::io_error_from_os_code(EIO);
  const std::string eio_text = std::string(std::strerror(EIO)) + " (os error 5)";
  const SeedVaultError allocation{SeedVaultError::Kind::AllocationFailed};
  WalletCoreError vault = WalletCoreError::of_portable_vault(allocation);
  // Changing the kind of a portable vault error to Vault switches the rendered prefix and phrase
  // for the same allocation failure.
  vault.kind = WalletCoreError::Kind::Vault;
  const struct {
    WalletCoreError error;
    std::string text;
  } cases[] = {
      {vault, "wallet vault failed: cannot allocate wallet encryption buffer"},
      {WalletCoreError::of_portable_vault(allocation),
       "portable wallet vault failed: cannot allocate wallet seed encryption buffer"},
      {WalletCoreError::of_backup(BackupError::unsupported_version(2)),
       "wallet backup failed: unsupported Tessal backup bundle version 2"},
      {WalletCoreError::of_backup(BackupError::of_seed({SeedVaultError::Kind::WrongPasswordOrCorrupt})),
       "wallet backup failed: backup seed is invalid: wallet password is incorrect or file authentication failed"},
      {WalletCoreError::of_directory_sync("/w/\xFF.tslw", eio),
       "wallet file was replaced at /w/\xEF\xBF\xBD.tslw, but syncing its directory failed: " + eio_text},
  };
  for (const auto& row : cases) EXPECT_EQ(render(row.error), row.text);
  // A note store error renders as a fixed prefix followed by the note store error's own text.
  EXPECT_EQ(render(WalletCoreError::of_note_store(NoteStoreError::of(NoteStoreError::Kind::WrongNetwork))),
            "wallet note store failed: " + render(NoteStoreError::of(NoteStoreError::Kind::WrongNetwork)));
}

TEST(WalletCoreError, CarriesEachContextPhrase) {
  const struct {
    WalletIoContext context;
    const char* phrase;
  } cases[] = {
      {WalletIoContext::OpenEncryptedWalletFile, "open encrypted wallet file"},
      {WalletIoContext::ReadEncryptedWalletFile, "read encrypted wallet file"},
      {WalletIoContext::CreateAtomicWalletFile, "create atomic wallet file"},
      {WalletIoContext::WriteEncryptedWalletFile, "write encrypted wallet file"},
      {WalletIoContext::SyncEncryptedWalletFile, "sync encrypted wallet file"},
      {WalletIoContext::CommitEncryptedWalletFile, "commit encrypted wallet file"},
      {WalletIoContext::CreateTemporaryEncryptedWalletFile, "create temporary encrypted wallet file"},
      {WalletIoContext::CreateWithoutReplacing, "create encrypted wallet file without replacing existing data"},
      {WalletIoContext::SyncCreatedEncryptedWalletFile, "sync created encrypted wallet file"},
      {WalletIoContext::CheckEncryptedWalletNoteStore, "check encrypted wallet note store"},
      {WalletIoContext::ResolveWalletFilePath, "resolve wallet file path"},
      {WalletIoContext::ResolveWalletBackupPath, "resolve wallet backup path"},
  };
  const auto denied = platform::io_error_from_os_code(EACCES);
  // Every context renders as "cannot <phrase> at <path>: <strerror text> (os error 13)" for the
  // same EACCES error.
  for (const auto& row : cases) {
    EXPECT_EQ(render(WalletCoreError::of_io("/w/a.tslw", row.context, denied)),
              std::string("cannot ") + row.phrase + " at /w/a.tslw: " + std::strerror(EACCES) + " (os error 13)");
  }
}

}  // namespace
}  // namespace tessal
