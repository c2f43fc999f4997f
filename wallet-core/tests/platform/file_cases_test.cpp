// File cases whose outcome is the same on POSIX and on Windows. This one
// table runs in the native build and, cross-built, under wine; cases where
// the systems differ stand in each side's own test file.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/portable_scratch.hpp"
#include "tessal/core/wallet_files.hpp"
#include "tessal/platform/fault_injection.hpp"
#include "tessal/platform/files.hpp"

namespace tessal {
namespace {

using platform::Existence;
using platform::File;
using platform::IoErrorKind;
using platform::PlatformCall;
using platform::ScopedFault;
using test::get_bytes;
using test::PortableScratch;
using test::put_bytes;
using test::utf8_path;

// An error code the seam hands out for a failing disk: EIO here, ERROR_WRITE_FAULT on Windows.
#ifdef _WIN32
constexpr int kDiskFault = 29;
#else
constexpr int kDiskFault = EIO;
#endif

// kOld marks what was at the target before a case and kNew what the call writes, so reading the
// target back shows which content survived.
const std::vector<std::uint8_t> kOld{'o', 'l', 'd'};
const std::vector<std::uint8_t> kNew{'n', 'e', 'w', ' ', 'b', 'y', 't', 'e', 's'};

// What lies at the target before a case runs.
enum class Before { Nothing, File, Folder, NoParentFolder };

// Sets up the target as the row asks and returns its path. For NoParentFolder nothing is created
// and the path points into a "missing" folder that does not exist, so any create below it fails
// with NotFound.
std::filesystem::path prepare(const PortableScratch& folder, Before before, const std::string& name) {
  switch (before) {
    case Before::Nothing: break;
    case Before::File: put_bytes(folder / utf8_path(name), kOld); break;
    case Before::Folder: std::filesystem::create_directory(folder / utf8_path(name)); break;
    case Before::NoParentFolder: return folder / "missing" / utf8_path(name);
  }
  return folder / utf8_path(name);
}

// One row of a write table; entries_after lists the folder's names after the call, so a temporary
// left behind shows up as an extra entry.
struct WriteCase {
  const char* label;
  Before before;
  std::string name;
  // Expected outcome: nothing for success, else the failing step and the error kind.
  std::optional<WalletIoContext> context;
  std::optional<IoErrorKind> kind;
  std::vector<std::string> entries_after;
};

const std::string kCyrillic = "\xD0\xBA\xD0\xBE\xD1\x88\xD0\xB5\xD0\xBB\xD1\x91\xD0\xBA.tslw";  // кошелёк.tslw

// Exclusive creation must refuse a file or a folder at the target with AlreadyExists and keep it
// as it was. With the parent folder missing, the error is reported as
// CreateTemporaryEncryptedWalletFile, the step before the target is touched.
TEST(SharedFileCases, CreateNewNeverReplacesAndLeavesNoTemporary) {
  const WriteCase cases[] = {
      {"new name", Before::Nothing, "w.tslw", std::nullopt, std::nullopt, {"w.tslw"}},
      {"new non-ASCII name", Before::Nothing, kCyrillic, std::nullopt, std::nullopt, {kCyrillic}},
      {"existing file", Before::File, "w.tslw", WalletIoContext::CreateWithoutReplacing, IoErrorKind::AlreadyExists,
       {"w.tslw"}},
      {"existing non-ASCII file", Before::File, kCyrillic, WalletIoContext::CreateWithoutReplacing,
       IoErrorKind::AlreadyExists, {kCyrillic}},
      {"a folder as target", Before::Folder, "w.tslw", WalletIoContext::CreateWithoutReplacing,
       IoErrorKind::AlreadyExists, {"w.tslw"}},
      {"missing folder", Before::NoParentFolder, "w.tslw", WalletIoContext::CreateTemporaryEncryptedWalletFile,
       IoErrorKind::NotFound, {}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.label);
    PortableScratch folder;
    const auto target = prepare(folder, row.before, row.name);
    // The error path checked below is the target, never the temporary, even when the temporary
    // step failed.
    auto created = create_file_exclusive(target, kNew);
    if (!row.context) {
      ASSERT_TRUE(created) << render(created.error());
      EXPECT_EQ(get_bytes(target), kNew);
    } else {
      ASSERT_FALSE(created);
      EXPECT_EQ(created.error().kind, WalletCoreError::Kind::Io);
      EXPECT_EQ(created.error().context, *row.context);
      EXPECT_EQ(created.error().io.kind, *row.kind);
      EXPECT_EQ(created.error().path, target);
      if (row.before == Before::File) {
        EXPECT_EQ(get_bytes(target), kOld);
      }
      if (row.before == Before::Folder) {
        EXPECT_TRUE(std::filesystem::is_directory(target));
      }
    }
    // Only the target name may remain in the folder; a leftover temporary would make the lists
    // differ.
    EXPECT_EQ(folder.entries(), row.entries_after);
  }
}

// Replacing must work whether or not the target exists and must leave no temporary; a missing
// parent folder fails as CreateAtomicWalletFile and leaves the folder empty.
TEST(SharedFileCases, ReplaceSwapsWholeAndLeavesNoTemporary) {
  const WriteCase cases[] = {
      {"missing target", Before::Nothing, "w.tslw", std::nullopt, std::nullopt, {"w.tslw"}},
      {"existing target", Before::File, "w.tslw", std::nullopt, std::nullopt, {"w.tslw"}},
      {"existing non-ASCII target", Before::File, kCyrillic, std::nullopt, std::nullopt, {kCyrillic}},
      {"missing folder", Before::NoParentFolder, "w.tslw", WalletIoContext::CreateAtomicWalletFile,
       IoErrorKind::NotFound, {}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.label);
    PortableScratch folder;
    const auto target = prepare(folder, row.before, row.name);
    // Success means the target reads back as kNew whole, whether it held kOld before or did not
    // exist.
    auto replaced = replace_file_atomic(target, kNew);
    if (!row.context) {
      ASSERT_TRUE(replaced) << render(replaced.error());
      EXPECT_EQ(get_bytes(target), kNew);
    } else {
      ASSERT_FALSE(replaced);
      EXPECT_EQ(replaced.error().kind, WalletCoreError::Kind::Io);
      EXPECT_EQ(replaced.error().context, *row.context);
      EXPECT_EQ(replaced.error().io.kind, *row.kind);
    }
    EXPECT_EQ(folder.entries(), row.entries_after);
  }
}

// A folder in the way of a replace: the commit fails (the kind differs
// between the systems), the folder stays, and the complete temporary is kept.
TEST(SharedFileCases, ReplaceOntoAFolderFailsAtTheCommit) {
  PortableScratch folder;
  const auto target = prepare(folder, Before::Folder, "w.tslw");
  auto replaced = replace_file_atomic(target, kNew);
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().context, WalletIoContext::CommitEncryptedWalletFile);
  EXPECT_TRUE(std::filesystem::is_directory(target));
  const auto entries = folder.entries();
  ASSERT_EQ(entries.size(), 2u);
  // Taking entries[0] as the temporary relies on entries() listing it before "w.tslw"; its name
  // starts with '.', which comes before 'w' in byte order.
  EXPECT_EQ(entries[0].rfind(".w.tslw.", 0), 0u) << entries[0];
  // ".w.tslw." is 8 characters, so the temporary's name is 14 long.
  EXPECT_EQ(entries[0].size(), std::string(".w.tslw.").size() + 6);
  EXPECT_EQ(get_bytes(folder / utf8_path(entries[0])), kNew);
}

// A commit that fails keeps its complete temporary, named "." + the
// target's name + "." + six letters or digits, beside the untouched target.
TEST(SharedFileCases, AFailedCommitKeepsTheTemporaryNamedAfterTheTarget) {
  for (const std::string& name : {std::string("w.tslw"), kCyrillic}) {
    SCOPED_TRACE(name);
    PortableScratch folder;
    const auto target = folder / utf8_path(name);
    put_bytes(target, kOld);
    // Only the rename fails, so writing and flushing the temporary succeed and it holds all of
    // kNew when the commit is refused.
    ScopedFault fault(PlatformCall::Rename, kDiskFault);
    auto replaced = replace_file_atomic(target, kNew);
    ASSERT_FALSE(replaced);
    // The error names the target and carries the OS code mapped through io_error_from_os_code, the
    // same mapping the seam applies.
    EXPECT_EQ(replaced.error(), WalletCoreError::of_io(target, WalletIoContext::CommitEncryptedWalletFile,
                                                       platform::io_error_from_os_code(kDiskFault)));
    EXPECT_EQ(get_bytes(target), kOld);
    const auto entries = folder.entries();
    ASSERT_EQ(entries.size(), 2u);
    const std::string& temporary = entries[0];
    const std::string prefix = "." + name + ".";
    // The prefix contains the whole non-ASCII name as UTF-8 bytes, so its length is counted in
    // bytes; exactly six characters from A to Z, a to z and 0 to 9 must follow.
    ASSERT_EQ(temporary.size(), prefix.size() + 6) << temporary;
    EXPECT_EQ(temporary.substr(0, prefix.size()), prefix);
    for (const char c : temporary.substr(prefix.size())) {
      EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << temporary;
    }
    EXPECT_EQ(get_bytes(folder / utf8_path(temporary)), kNew);
  }
}

// A failing step before the move leaves the target as it was and removes the temporary.
TEST(SharedFileCases, AFailedWriteOrFlushLeavesNoTrace) {
  const struct {
    const char* label;
    PlatformCall call;
    bool replace;
    WalletIoContext context;
  } cases[] = {
      {"create, write", PlatformCall::Write, false, WalletIoContext::WriteEncryptedWalletFile},
      {"create, flush", PlatformCall::Flush, false, WalletIoContext::SyncEncryptedWalletFile},
      {"create, move", PlatformCall::RenameNoReplace, false, WalletIoContext::CreateWithoutReplacing},
      {"replace, write", PlatformCall::Write, true, WalletIoContext::WriteEncryptedWalletFile},
      {"replace, flush", PlatformCall::Flush, true, WalletIoContext::SyncEncryptedWalletFile},
  };
  // Each row faults the first call of one kind. For a create, a failing RenameNoReplace reports
  // CreateWithoutReplacing, the same context as an existing target, and the temporary must still
  // be removed.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.label);
    PortableScratch folder;
    const auto target = folder / "w.tslw";
    if (row.replace) put_bytes(target, kOld);
    ScopedFault fault(row.call, kDiskFault);
    auto result = row.replace ? replace_file_atomic(target, kNew) : create_file_exclusive(target, kNew);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              WalletCoreError::of_io(target, row.context, platform::io_error_from_os_code(kDiskFault)));
    // A failed create leaves an empty folder; a failed replace leaves only the target, still
    // holding kOld.
    EXPECT_EQ(folder.entries(), row.replace ? std::vector<std::string>{"w.tslw"} : std::vector<std::string>{});
    if (row.replace) {
      EXPECT_EQ(get_bytes(target), kOld);
    }
  }
}

TEST(SharedFileCases, ReadLimitedReturnsAtMostOneByteMore) {
  const struct {
    std::size_t size;
    std::size_t limit;
    std::size_t returned;
  } cases[] = {{0, 82, 0}, {82, 82, 82}, {83, 82, 83}, {70'000, 82, 83}, {70'000, 70'000, 70'000}};
  for (const auto& row : cases) {
    PortableScratch folder;
    std::vector<std::uint8_t> content(row.size);
    // The byte depends on its position (i * 13 + 1, kept to 8 bits), so a read that skips or
    // repeats bytes would not match.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i * 13 + 1);
    put_bytes(folder / "w", content);
    auto read = read_file_limited(folder / "w", row.limit);
    ASSERT_TRUE(read) << row.size;
    EXPECT_EQ(*read, std::vector<std::uint8_t>(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(row.returned)));
  }
  PortableScratch folder;
  auto missing = read_file_limited(folder / "missing" / "w", 82);
  ASSERT_FALSE(missing);
  // A missing file is reported at the open step with NotFound rather than as a read error.
  EXPECT_EQ(missing.error().context, WalletIoContext::OpenEncryptedWalletFile);
  EXPECT_EQ(missing.error().io.kind, IoErrorKind::NotFound);
}

TEST(SharedFileCases, RenamesKeepOrSwapWholeFiles) {
  const struct {
    const char* label;
    bool replace;
    Before before;
    std::optional<IoErrorKind> kind;
    std::vector<std::uint8_t> target_after;
    std::vector<std::string> entries_after;
  } cases[] = {
      {"no replace, free name", false, Before::Nothing, std::nullopt, kNew, {"to"}},
      {"no replace, existing file", false, Before::File, IoErrorKind::AlreadyExists, kOld, {"from", "to"}},
      {"no replace, existing folder", false, Before::Folder, IoErrorKind::AlreadyExists, {}, {"from", "to"}},
      {"replace, free name", true, Before::Nothing, std::nullopt, kNew, {"to"}},
      {"replace, existing file", true, Before::File, std::nullopt, kNew, {"to"}},
      {"replace, missing folder", true, Before::NoParentFolder, IoErrorKind::NotFound, {}, {"from"}},
      {"no replace, missing folder", false, Before::NoParentFolder, IoErrorKind::NotFound, {}, {"from"}},
  };
  // rename_without_replacing refuses an existing file or folder with AlreadyExists, while
  // rename_replacing overwrites a file; a missing parent folder gives NotFound for both.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.label);
    PortableScratch folder;
    put_bytes(folder / "from", kNew);
    const auto target = prepare(folder, row.before, "to");
    auto renamed = row.replace ? platform::rename_replacing(folder / "from", target)
                               : platform::rename_without_replacing(folder / "from", target);
    if (row.kind) {
      ASSERT_FALSE(renamed);
      EXPECT_EQ(renamed.error().kind, *row.kind);
      // On a refused rename the source keeps its name and its bytes.
      EXPECT_EQ(get_bytes(folder / "from"), kNew);
    } else {
      ASSERT_TRUE(renamed);
    }
    if (row.before == Before::Folder) {
      EXPECT_TRUE(std::filesystem::is_directory(target));
    }
    // An empty target_after marks rows where the target is a folder or absent, so its content is
    // not compared.
    if (!row.target_after.empty()) {
      EXPECT_EQ(get_bytes(target), row.target_after);
    }
    EXPECT_EQ(folder.entries(), row.entries_after);
  }
}

TEST(SharedFileCases, CreateNewOpenAndExistence) {
  PortableScratch folder;
  put_bytes(folder / "file", kOld);
  std::filesystem::create_directory(folder / "dir");

  // create_new succeeds only when nothing exists at the path: a file or folder gives AlreadyExists
  // and a missing parent NotFound, and the refused calls leave the existing file's bytes alone.
  auto again = File::create_new(folder / "file");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind, IoErrorKind::AlreadyExists);
  auto onto_folder = File::create_new(folder / "dir");
  ASSERT_FALSE(onto_folder);
  EXPECT_EQ(onto_folder.error().kind, IoErrorKind::AlreadyExists);
  auto below_missing = File::create_new(folder / "missing" / "x");
  ASSERT_FALSE(below_missing);
  EXPECT_EQ(below_missing.error().kind, IoErrorKind::NotFound);
  EXPECT_EQ(get_bytes(folder / "file"), kOld);

  {
    // Write, sync and close run in this order inside a scope, so the file is complete and closed
    // before it is opened for reading.
    auto created = File::create_new(folder / "new");
    ASSERT_TRUE(created);
    ASSERT_TRUE(created->write_all(kNew));
    ASSERT_TRUE(created->sync());
    ASSERT_TRUE(created->close());
  }
  auto reading = File::open_for_reading(folder / "new");
  ASSERT_TRUE(reading);
  std::vector<std::uint8_t> buffer(64);
  // read_some returns how many bytes it read; the 9 bytes of kNew fit in 64, and the next read
  // returns 0 at end of file.
  auto got = reading->read_some(buffer);
  ASSERT_TRUE(got);
  buffer.resize(*got);
  EXPECT_EQ(buffer, kNew);
  std::vector<std::uint8_t> rest(8);
  EXPECT_EQ(reading->read_some(rest), std::size_t{0});

  // A missing file and a path below a missing folder both give NotFound on open and on
  // canonical_path, and Missing from file_existence.
  for (const auto& missing : {folder / "missing", folder / "missing" / "x"}) {
    auto opened = File::open_for_reading(missing);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind, IoErrorKind::NotFound);
    EXPECT_EQ(platform::file_existence(missing), Existence::Missing);
    auto resolved = platform::canonical_path(missing);
    ASSERT_FALSE(resolved);
    EXPECT_EQ(resolved.error().kind, IoErrorKind::NotFound);
  }
  EXPECT_EQ(platform::file_existence(folder / "file"), Existence::Exists);
  // file_existence reports Exists for folders too, and a path through "dir/.." reaches the file.
  EXPECT_EQ(platform::file_existence(folder / "dir"), Existence::Exists);
  EXPECT_EQ(platform::file_existence(folder / "dir" / ".." / "file"), Existence::Exists);

  // canonical_path folds "dir/.." away, so both spellings give the same path, ending in "file".
  auto canonical = platform::canonical_path(folder / "dir" / ".." / "file");
  ASSERT_TRUE(canonical);
  EXPECT_EQ(canonical, platform::canonical_path(folder / "file"));
  EXPECT_EQ(canonical->filename(), "file");
}

TEST(SharedFileCases, SizeIsAskedThroughTheOpenFile) {
  PortableScratch folder;
  put_bytes(folder / "empty", {});
  put_bytes(folder / "file", kOld);
  auto empty = File::open_for_reading(folder / "empty");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), std::uint64_t{0});

  auto reading = File::open_for_reading(folder / "file");
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->size(), std::uint64_t{kOld.size()});
  {
    // Another writer adds to the same file: the open file sees it.
    std::ofstream more(folder / "file", std::ios::binary | std::ios::app);
    more.write("++", 2);
  }
  // size() asks the open handle each time: the 3 bytes of kOld plus the 2 appended give 5.
  EXPECT_EQ(reading->size(), std::uint64_t{kOld.size() + 2});

  // With Size faulted, the disk fault maps to kind Other and its raw code is kept in os_code.
  ScopedFault failing(PlatformCall::Size, kDiskFault);
  const auto failed = reading->size();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, IoErrorKind::Other);
  EXPECT_EQ(failed.error().os_code, kDiskFault);
}

}  // namespace
}  // namespace tessal
