/*
 * Tests wallet_file_status_blocking, which reports whether a path exists and is a regular file,
 * following symlinks. Links resolve to their targets. A dangling link or a path that passes
 * through a file counts as absent rather than an error. A link pointing at itself is the one
 * failure, and its text names the path and the ELOOP error. No check may add or remove anything in
 * the folder.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "tessal/commands/jobs.hpp"
#include "workflow_files.hpp"

namespace tessal::commands {
namespace {

using namespace workflow_test;

TEST(WalletFileStatus, ReportsEntriesFollowingLinks) {
  ScratchFolder folder;
  write_bytes(folder.path("w.tslw"), {1});
  std::filesystem::create_directory(folder.path("folder.tslw"));
  std::filesystem::create_symlink(folder.path("w.tslw"), folder.path("link.tslw"));
  std::filesystem::create_symlink(folder.path("gone.tslw"), folder.path("dangling.tslw"));
  // A link to its own name cannot be resolved, so checking it gives ELOOP.
  std::filesystem::create_symlink(folder.path("loop.tslw"), folder.path("loop.tslw"));
  const auto names = folder.names();

  const struct {
    std::string path;
    bool exists;
    bool is_file;
  } cases[] = {
      {folder.path("w.tslw"), true, true},
      {folder.path("absent.tslw"), false, false},
      {folder.path("folder.tslw"), true, false},
      {folder.path("link.tslw"), true, true},
      {folder.path("dangling.tslw"), false, false},
      {folder.path("w.tslw/inner.tslw"), false, false},  // through a file
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.path);
    const auto status = wallet_file_status_blocking(row.path);
    // Every row here is a success; only the looping link below is an error.
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(status->exists, row.exists);
    EXPECT_EQ(status->is_file, row.is_file);
  }

  const std::string loop = folder.path("loop.tslw");
  const auto failed = wallet_file_status_blocking(loop);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "не удалось проверить файл кошелька " + loop + ": " +
                                platform::render_io_error(platform::io_error_from_os_code(ELOOP)));
  EXPECT_EQ(folder.names(), names);
}

}  // namespace
}  // namespace tessal::commands
