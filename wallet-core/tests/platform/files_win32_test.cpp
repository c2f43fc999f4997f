// File cases where Windows answers differently from POSIX: sharing modes,
// folders, extended-length canonical paths, Win32 error codes and texts.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/portable_scratch.hpp"
#include "tessal/core/wallet_files.hpp"
#include "tessal/platform/files.hpp"
#include "tessal/platform/io_error.hpp"
#include "tessal/platform/path_text.hpp"

namespace tessal::platform {
namespace {

using test::get_bytes;
using test::PortableScratch;
using test::put_bytes;

// Payloads of different lengths, so the content shows which write a file holds after a failed or
// successful swap.
const std::vector<std::uint8_t> kOld{'o', 'l', 'd'};
const std::vector<std::uint8_t> kNew{'n', 'e', 'w', '!'};

// Another program's handle on a file, shared for reading and writing but not
// for deleting or renaming.
class HeldOpen {
 public:
  // The handle is taken in the initializer, so a failed open shows only through open(); tests
  // assert it before relying on the hold.
  explicit HeldOpen(const std::filesystem::path& path)
      : handle_(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldOpen() {
    // Only a valid handle is closed, so a failed open never reaches CloseHandle.
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  // Copying is removed so two objects can never close the same handle.
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  [[nodiscard]] bool open() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// Rows pair raw Win32 numbers with the kind they must map to, including zero and a negative value;
// numbers not listed as special fall to Other, and the raw number is kept in os_code.
TEST(IoErrorWindows, KindsFollowTheWin32Code) {
  const struct {
    std::int32_t code;
    IoErrorKind kind;
  } cases[] = {
      {5, IoErrorKind::PermissionDenied},  {10013, IoErrorKind::PermissionDenied},
      {80, IoErrorKind::AlreadyExists},    {183, IoErrorKind::AlreadyExists},
      {2, IoErrorKind::NotFound},          {3, IoErrorKind::NotFound},
      {15, IoErrorKind::NotFound},         {53, IoErrorKind::NotFound},
      {67, IoErrorKind::NotFound},         {32, IoErrorKind::Other},
      {0, IoErrorKind::Other},             {1, IoErrorKind::Other},
      {4, IoErrorKind::Other},             {13, IoErrorKind::Other},
      {17, IoErrorKind::Other},            {112, IoErrorKind::Other},
      {-1, IoErrorKind::Other},            {10054, IoErrorKind::Other},
  };
  for (const auto& row : cases) {
    const IoError error = io_error_from_os_code(row.code);
    EXPECT_EQ(error.kind, row.kind) << row.code;
    EXPECT_EQ(error.os_code, row.code);
  }
}

// The message wording is the system's (and wine's differs): only its shape is ours.
TEST(IoErrorWindows, RendersTheSystemMessageThenTheCode) {
  // Each code must render with the same parenthesised suffix as on POSIX, whatever the message
  // text.
  for (const std::int32_t code : {2, 5, 32, 183}) {
    const std::string text = render_io_error(io_error_from_os_code(code));
    const std::string suffix = " (os error " + std::to_string(code) + ")";
    // Requiring the text to be longer than the suffix keeps the index below in range and proves
    // that some message precedes the suffix.
    ASSERT_GT(text.size(), suffix.size()) << text;
    EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix);
    // The character before the suffix must not be a line break or space, so the system text had
    // its trailing whitespace trimmed before the code was appended.
    const char before = text[text.size() - suffix.size() - 1];
    EXPECT_NE(before, '\n') << text;
    EXPECT_NE(before, '\r') << text;
    EXPECT_NE(before, ' ') << text;
  }
  EXPECT_EQ(render_io_error(io_error_without_code(IoErrorKind::Other, "not a regular file")), "not a regular file");
}

TEST(FilesWindows, ASourceHeldOpenWithoutShareDeleteIsASharingViolation) {
  // Both rename calls must fail the same way while the source is held, and the folder must still
  // hold only the source.
  for (const bool replace : {false, true}) {
    PortableScratch folder;
    put_bytes(folder / "from", kNew);
    HeldOpen holder(folder / "from");
    ASSERT_TRUE(holder.open());
    auto moved = replace ? rename_replacing(folder / "from", folder / "to")
                         : rename_without_replacing(folder / "from", folder / "to");
    ASSERT_FALSE(moved) << replace;
    EXPECT_EQ(moved.error(), io_error_from_os_code(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"from"});
  }
}

// On Linux a rename replaces a file that another program holds open; on
// Windows the open handle keeps the target, and the replace fails whole.
TEST(FilesWindows, ATargetHeldOpenWithoutShareDeleteIsNotReplaced) {
  PortableScratch folder;
  put_bytes(folder / "from", kNew);
  put_bytes(folder / "to", kOld);
  {
    // The hold lives only in this block, so the content checks after it read the files once the
    // handle is closed.
    HeldOpen holder(folder / "to");
    ASSERT_TRUE(holder.open());
    auto moved = rename_replacing(folder / "from", folder / "to");
    ASSERT_FALSE(moved);
    // Either code is accepted here; the test requires only that the rename fails.
    EXPECT_TRUE(moved.error().os_code == ERROR_ACCESS_DENIED || moved.error().os_code == ERROR_SHARING_VIOLATION)
        << render_io_error(moved.error());

    // The atomic replace on a held target must also fail, and its error names the commit step as
    // the context.
    auto replaced = replace_file_atomic(folder / "to", kNew);
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error().context, WalletIoContext::CommitEncryptedWalletFile);
  }
  EXPECT_EQ(get_bytes(folder / "to"), kOld);
  EXPECT_EQ(get_bytes(folder / "from"), kNew);
  // The failed commit keeps its complete temporary beside the target.
  const auto entries = folder.entries();
  // Three entries are from, to and the kept temporary; in sorted order the dot-prefixed temporary
  // comes first.
  ASSERT_EQ(entries.size(), 3u);
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(entries[0].rfind(".to.", 0), 0u) << entries[0];
  EXPECT_EQ(get_bytes(folder / entries[0]), kNew);
}

TEST(FilesWindows, FoldersAreRefusedAsAccessDenied) {
  PortableScratch folder;
  std::filesystem::create_directory(folder / "dir");
  // Opening a folder for reading fails with the access-denied code, where POSIX reports EISDIR.
  auto reading = File::open_for_reading(folder / "dir");
  ASSERT_FALSE(reading);
  EXPECT_EQ(reading.error(), io_error_from_os_code(ERROR_ACCESS_DENIED));

  put_bytes(folder / "from", kNew);
  // Renaming a file onto a folder is refused as PermissionDenied, and the folder must still be
  // there.
  auto moved = rename_replacing(folder / "from", folder / "dir");
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().kind, IoErrorKind::PermissionDenied);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "dir"));
}

TEST(FilesWindows, ADeviceIsNotARegularFile) {
  // A device name must be refused with the same message-only error that POSIX gives for a FIFO.
  auto device = File::open_for_reading(L"NUL");
  ASSERT_FALSE(device);
  EXPECT_EQ(device.error(), io_error_without_code(IoErrorKind::Other, "not a regular file"));
}

TEST(FilesWindows, CanonicalPathsAreExtendedLength) {
  PortableScratch folder;
  put_bytes(folder / "file", kOld);
  std::filesystem::create_directory(folder / "dir");
  // Three spellings of one file, one with a dot-dot step and one in upper case, must all resolve
  // to the same form.
  for (const auto& spelling : {folder / "file", folder / "dir" / ".." / "file", folder / "DIR" / ".." / "FILE"}) {
    auto canonical = canonical_path(spelling);
    ASSERT_TRUE(canonical) << spelling;
    const std::wstring& text = canonical->native();
    EXPECT_EQ(text.rfind(L"\\\\?\\", 0), 0u) << path_display_text(*canonical);
    // The last five characters must be a separator and the lower-case name on disk, so the
    // upper-case spelling is corrected.
    EXPECT_EQ(text.substr(text.size() - 5), L"\\file") << path_display_text(*canonical);
    // No dot-dot step may survive canonicalisation.
    EXPECT_EQ(text.find(L".."), std::wstring::npos);
  }
  // A folder canonicalises too, with the same extended-length prefix.
  auto folder_itself = canonical_path(folder / "dir");
  ASSERT_TRUE(folder_itself);
  EXPECT_EQ(folder_itself->native().rfind(L"\\\\?\\", 0), 0u);
}

TEST(FilesWindows, ExistenceSeesAFileHeldWithoutSharing) {
  PortableScratch folder;
  put_bytes(folder / "file", kOld);
  // Share mode 0 holds the file with no sharing at all; existence must still be Exists rather than
  // an access error.
  const HANDLE exclusive = ::CreateFileW((folder / "file").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  EXPECT_EQ(file_existence(folder / "file"), Existence::Exists);
  ::CloseHandle(exclusive);
  // Once the handle is closed, a path below a regular file is Missing.
  EXPECT_EQ(file_existence(folder / "file" / "below"), Existence::Missing);
}

TEST(PathTextWindows, UnpairedSurrogatesShowAsReplacement) {
  // Rows give wide paths and the expected UTF-8; a lone high surrogate becomes one replacement
  // mark, while a proper pair becomes one four-byte sequence.
  const struct {
    std::wstring path;
    std::string shown;
  } cases[] = {
      {L"C:\\w\\a.tslw", "C:\\w\\a.tslw"},
      {L"C:\\\x043A\x043E\x0448.tslw", "C:\\\xD0\xBA\xD0\xBE\xD1\x88.tslw"},
      {std::wstring(L"C:\\a") + wchar_t(0xD800) + L"b.tslw", "C:\\a\xEF\xBF\xBD" "b.tslw"},
      {std::wstring(L"C:\\") + wchar_t(0xD83D) + wchar_t(0xDE00), "C:\\\xF0\x9F\x98\x80"},
  };
  for (const auto& row : cases) EXPECT_EQ(path_display_text(row.path), row.shown) << row.shown;
}

}  // namespace
}  // namespace tessal::platform
