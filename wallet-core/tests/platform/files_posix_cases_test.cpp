// File cases where POSIX answers differently from Windows (their Windows
// counterparts are in files_win32_test.cpp).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/portable_scratch.hpp"
#include "tessal/core/wallet_files.hpp"
#include "tessal/platform/files.hpp"

namespace tessal::platform {
namespace {

using test::get_bytes;
using test::PortableScratch;
using test::put_bytes;

const std::vector<std::uint8_t> kOld{'o', 'l', 'd'};
const std::vector<std::uint8_t> kNew{'n', 'e', 'w', '!'};

// Windows refuses to rename over (or away) a file another program holds open
// without share-delete; here names and open files are independent.
TEST(FilesPosixCases, FilesHeldOpenAreRenamedAndReplaced) {
  const struct {
    const char* label;
    const char* held;
    bool replace;
  } cases[] = {
      {"replace, target held", "to", true},
      {"replace, source held", "from", true},
      {"no replace, source held", "from", false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.label);
    PortableScratch folder;
    put_bytes(folder / "from", kNew);
    if (row.replace) put_bytes(folder / "to", kOld);
    const int holder = ::open((folder / row.held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    auto moved = row.replace ? rename_replacing(folder / "from", folder / "to")
                             : rename_without_replacing(folder / "from", folder / "to");
    ::close(holder);
    ASSERT_TRUE(moved);
    EXPECT_EQ(get_bytes(folder / "to"), kNew);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"to"});
  }
  PortableScratch folder;
  put_bytes(folder / "w.tslw", kOld);
  const int holder = ::open((folder / "w.tslw").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  EXPECT_TRUE(replace_file_atomic(folder / "w.tslw", kNew));
  ::close(holder);
  EXPECT_EQ(get_bytes(folder / "w.tslw"), kNew);
}

// A folder in the way: "is a directory" here (kind other), access denied on Windows.
TEST(FilesPosixCases, FoldersAreRefusedAsIsADirectory) {
  PortableScratch folder;
  std::filesystem::create_directory(folder / "dir");
  put_bytes(folder / "from", kNew);
  auto moved = rename_replacing(folder / "from", folder / "dir");
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error(), io_error_from_os_code(EISDIR));
  auto reading = File::open_for_reading(folder / "dir");
  ASSERT_FALSE(reading);
  EXPECT_EQ(reading.error(), io_error_from_os_code(EISDIR));
}

}  // namespace
}  // namespace tessal::platform
