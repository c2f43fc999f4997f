/*
 * Checks the POSIX side of the platform file layer. It covers how OS error numbers map to IoError
 * kinds and how they render, how raw path bytes are shown as display text, and how File, the two
 * rename calls, file_existence and canonical_path behave on real files in a fresh ScratchFolder.
 * Each test builds its own folder, so only the fault plans could carry state, and ScopedFault
 * confines them to a block. Failures that a normal file system cannot produce on demand are forced
 * by a ScopedFault on a named PlatformCall with a chosen errno.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "files/scratch_folder.hpp"
#include "tessal/platform/fault_injection.hpp"
#include "tessal/platform/files.hpp"
#include "tessal/platform/path_text.hpp"

namespace tessal::platform {
namespace {

using test::read_bytes;
using test::ScratchFolder;
using test::write_bytes;

// Two payloads of different lengths, so checking a file's content tells which write it holds after
// a rename or a refused create.
const std::vector<std::uint8_t> kOld{'o', 'l', 'd'};
const std::vector<std::uint8_t> kNew{'n', 'e', 'w', '!'};

// Each row is one errno and the kind it must map to; several codes share a kind, so the second
// check makes sure the raw number itself is kept in os_code.
TEST(IoError, KindsFollowTheOsCode) {
  const struct {
    int code;
    IoErrorKind kind;
  } cases[] = {
      {EACCES, IoErrorKind::PermissionDenied}, {EPERM, IoErrorKind::PermissionDenied},
      {EROFS, IoErrorKind::PermissionDenied},  {EEXIST, IoErrorKind::AlreadyExists},
      {ENOENT, IoErrorKind::NotFound},         {ENOTDIR, IoErrorKind::NotFound},
      {EIO, IoErrorKind::Other},               {ENOSPC, IoErrorKind::Other},
  };
  for (const auto& row : cases) {
    const IoError error = io_error_from_os_code(row.code);
    EXPECT_EQ(error.kind, row.kind) << row.code;
    EXPECT_EQ(error.os_code, row.code);
  }
}

TEST(IoError, RendersTheSystemMessageAndCode) {
  EXPECT_EQ(render_io_error(io_error_from_os_code(ENOENT)), std::string(std::strerror(ENOENT)) + " (os error 2)");
  // An error made without an OS code renders as its message alone, with no parenthesised suffix.
  EXPECT_EQ(render_io_error(io_error_without_code(IoErrorKind::Other, "not a regular file")), "not a regular file");
}

// Rows give raw path bytes and the expected display text; the number of replacement marks in each
// row pins whether a bad sequence is replaced as one unit or byte by byte, while well-formed
// multi-byte text passes untouched.
TEST(PathText, ReplacesEachIllFormedPartOnce) {
  const struct {
    std::string raw;
    std::string shown;
  } cases[] = {
      {"/home/a/main.tslw", "/home/a/main.tslw"},
      {"/home/\xD0\xBA\xD0\xBE\xD1\x88/w", "/home/\xD0\xBA\xD0\xBE\xD1\x88/w"},  // Cyrillic stays
      {"/a\xFF" "b", "/a\xEF\xBF\xBD" "b"},
      {"/a\xE2\x82", "/a\xEF\xBF\xBD"},                                           // cut-off sequence: one mark
      {"/\xED\xA0\x80", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                 // encoded surrogate
      {"/\xF0\x9F\x98\x80", "/\xF0\x9F\x98\x80"},
      {"/\xC0\xAF", "/\xEF\xBF\xBD\xEF\xBF\xBD"},                                 // overlong
  };
  for (const auto& row : cases) EXPECT_EQ(path_display_text(row.raw), row.shown) << row.raw;
}

TEST(Files, CreateNewIsOwnerOnlyAndNeverReplaces) {
  ScratchFolder folder;
  const auto path = folder / "a";
  {
    auto file = File::create_new(path);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write_all(kNew));
    ASSERT_TRUE(file->sync());
    ASSERT_TRUE(file->close());
  }
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  // Only the permission bits are compared: 0600 is read and write for the owner and nothing for
  // group or others.
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  // A second create_new on the same name must fail with AlreadyExists and leave the earlier
  // content in place rather than truncating it.
  auto again = File::create_new(path);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind, IoErrorKind::AlreadyExists);
  EXPECT_EQ(read_bytes(path), kNew);
}

TEST(Files, CreateNewDoesNotFollowALink) {
  ScratchFolder folder;
  // The link points at a name that does not exist; create_new must count the link itself as an
  // existing name and never create its target.
  std::filesystem::create_symlink(folder / "elsewhere", folder / "link");
  auto file = File::create_new(folder / "link");
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().kind, IoErrorKind::AlreadyExists);
  EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere"));
}

TEST(Files, ReadingRefusesWhatIsNotARegularFile) {
  ScratchFolder folder;
  // A FIFO has no regular-file type, so the refusal comes as a message-only error with no OS code.
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  auto pipe = File::open_for_reading(folder / "pipe");  // must not block
  ASSERT_FALSE(pipe);
  EXPECT_EQ(pipe.error(), io_error_without_code(IoErrorKind::Other, "not a regular file"));

  // A folder is refused with the EISDIR mapping rather than the message-only error used for the
  // FIFO.
  auto directory = File::open_for_reading(folder.path());
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error(), io_error_from_os_code(EISDIR));

  auto missing = File::open_for_reading(folder / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, IoErrorKind::NotFound);
}

TEST(Files, ReadsThroughALink) {
  ScratchFolder folder;
  write_bytes(folder / "target", kOld);
  std::filesystem::create_symlink(folder / "target", folder / "link");
  auto file = File::open_for_reading(folder / "link");
  ASSERT_TRUE(file);
  std::vector<std::uint8_t> buffer(16);
  auto got = file->read_some(buffer);
  ASSERT_TRUE(got);
  // The buffer is larger than the file, so read_some returns fewer bytes than asked; the buffer is
  // cut to that count before comparing.
  buffer.resize(*got);
  EXPECT_EQ(buffer, kOld);
}

TEST(Files, RenameWithoutReplacingKeepsAnExistingTarget) {
  // The same check runs against both paths inside rename_without_replacing, each pass in a fresh
  // folder.
  for (const bool fallback : {false, true}) {
    ScratchFolder folder;
    write_bytes(folder / "from", kNew);
    write_bytes(folder / "to", kOld);
    // EINVAL is what a file system without RENAME_NOREPLACE answers: the
    // link + unlink fallback must refuse the existing name just the same.
    std::optional<ScopedFault> unsupported;
    // The optional holds a fault plan only on the second pass; it ends with the loop body, so
    // later tests see no fault.
    if (fallback) unsupported.emplace(PlatformCall::RenameNoReplace, EINVAL);
    auto result = rename_without_replacing(folder / "from", folder / "to");
    ASSERT_FALSE(result) << fallback;
    EXPECT_EQ(result.error().kind, IoErrorKind::AlreadyExists);
    // Both files must keep their own bytes: a refused rename moves nothing.
    EXPECT_EQ(read_bytes(folder / "to"), kOld);
    EXPECT_EQ(read_bytes(folder / "from"), kNew);
  }
}

TEST(Files, RenameWithoutReplacingMovesTheFile) {
  for (const bool fallback : {false, true}) {
    ScratchFolder folder;
    write_bytes(folder / "from", kNew);
    std::optional<ScopedFault> unsupported;
    if (fallback) unsupported.emplace(PlatformCall::RenameNoReplace, EINVAL);
    ASSERT_TRUE(rename_without_replacing(folder / "from", folder / "to")) << fallback;
    // Only the new name may remain; a fallback that linked but never unlinked would leave from
    // behind as well.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"to"});
    EXPECT_EQ(read_bytes(folder / "to"), kNew);
  }
}

TEST(Files, RenameReplacingSwapsTheTarget) {
  ScratchFolder folder;
  write_bytes(folder / "from", kNew);
  write_bytes(folder / "to", kOld);
  ASSERT_TRUE(rename_replacing(folder / "from", folder / "to"));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"to"});
  EXPECT_EQ(read_bytes(folder / "to"), kNew);
  // The folder sync after the swap is only checked for success on a plain folder.
  ASSERT_TRUE(sync_directory(folder.path()));
}

TEST(Files, ExistenceAndCanonicalPaths) {
  ScratchFolder folder;
  write_bytes(folder / "file", kOld);
  std::filesystem::create_symlink(folder / "file", folder / "link");
  EXPECT_EQ(file_existence(folder / "file"), Existence::Exists);
  EXPECT_EQ(file_existence(folder / "missing"), Existence::Missing);
  // A path below a regular file counts as Missing, not as an error, in line with the ENOTDIR row
  // mapping to NotFound.
  EXPECT_EQ(file_existence(folder / "file" / "below"), Existence::Missing);

  {
    // An injected EACCES must surface as an error instead of being folded into Missing; the block
    // ends the plan before canonical_path runs.
    ScopedFault denied(PlatformCall::Exists, EACCES);
    auto test = file_existence(folder / "file");
    ASSERT_FALSE(test);
    EXPECT_EQ(test.error().kind, IoErrorKind::PermissionDenied);
  }

  auto resolved = canonical_path(folder / "link");
  ASSERT_TRUE(resolved);
  // The link must resolve to the same path the standard library gives for the target.
  EXPECT_EQ(*resolved, std::filesystem::canonical(folder / "file"));
  auto missing = canonical_path(folder / "missing");
  ASSERT_FALSE(missing);
  // Canonicalising a name that does not exist fails with NotFound instead of returning the path as
  // given.
  EXPECT_EQ(missing.error().kind, IoErrorKind::NotFound);
}

}  // namespace
}  // namespace tessal::platform
