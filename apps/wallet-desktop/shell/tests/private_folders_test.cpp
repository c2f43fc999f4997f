// The program's own folders: created private, tightened when found looser,
// never through a symbolic link; and the inspector variables cleared.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "inspector_environment.hpp"
#include "private_folders.hpp"

namespace tessal::shell {
namespace {

namespace fs = std::filesystem;

// lstat reports a symbolic link itself rather than its target. The 07777 mask keeps the sticky and
// set-id bits so they can be compared too.
mode_t mode_of(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

class PrivateFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tessal-private-folder-XXXXXX";
    root_ = ::mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(PrivateFolderTest, NewFoldersAndTheirNewAncestorsAreTheUsersAlone) {
  const fs::path folder = root_ / "Tessal" / "Wallet" / "EBWebView";
  // make_private_folder returns nullopt on success and an error value otherwise.
  ASSERT_EQ(make_private_folder(folder), std::nullopt);
  // Every ancestor that had to be created also gets 0700, not just the last folder.
  for (const fs::path& made : {root_ / "Tessal", root_ / "Tessal" / "Wallet", folder}) {
    EXPECT_EQ(mode_of(made), 0700u) << made;
  }
  // A second call finds everything in place.
  EXPECT_EQ(make_private_folder(folder), std::nullopt);
  EXPECT_EQ(mode_of(folder), 0700u);
}

TEST_F(PrivateFolderTest, AFolderFoundLooserLosesItsGroupAndOtherBitsOnly) {
  struct Case {
    mode_t before;
    mode_t after;
  };
  // Only group and other bits are cleared. 0500 stays read-only for the owner, and the sticky bit
  // in 01777 survives as 01700.
  for (const Case& c : {Case{0755, 0700}, Case{0777, 0700}, Case{0750, 0700}, Case{0711, 0700}, Case{0700, 0700},
                        Case{0500, 0500}, Case{01777, 01700}}) {
    const fs::path folder = root_ / ("mode-" + std::to_string(c.before));
    fs::create_directory(folder);
    fs::create_directory(folder / "inside");
    ASSERT_EQ(::chmod(folder.c_str(), c.before), 0);
    ASSERT_EQ(::chmod((folder / "inside").c_str(), 0755), 0);
    EXPECT_EQ(make_private_folder(folder), std::nullopt) << std::oct << c.before;
    EXPECT_EQ(mode_of(folder), c.after) << std::oct << c.before;
    // Only the folder itself: what lies below is reachable through it alone.
    EXPECT_EQ(mode_of(folder / "inside"), 0755u);
    ::chmod(folder.c_str(), 0700);
  }
}

TEST_F(PrivateFolderTest, ASymbolicLinkInItsPlaceIsNotFollowedToTighten) {
  const fs::path target = root_ / "elsewhere";
  fs::create_directory(target);
  ASSERT_EQ(::chmod(target.c_str(), 0755), 0);
  fs::create_directory_symlink(target, root_ / "EBWebView");
  // A link in the folder's place counts as success but is left as a link, and its target keeps
  // 0755.
  EXPECT_EQ(make_private_folder(root_ / "EBWebView"), std::nullopt);
  EXPECT_EQ(mode_of(target), 0755u);
  EXPECT_TRUE(fs::is_symlink(root_ / "EBWebView"));
}

TEST_F(PrivateFolderTest, AFileInThePlaceOfAFolderIsAnError) {
  std::FILE* file = std::fopen((root_ / "taken").c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_NE(make_private_folder(root_ / "taken"), std::nullopt);
  // A path below a regular file also fails, since no folder can be made under it.
  EXPECT_NE(make_private_folder(root_ / "taken" / "below"), std::nullopt);
}

TEST(InspectorEnvironment, BothInspectorVariablesAreClearedAndNothingElse) {
  ::setenv("WEBKIT_INSPECTOR_SERVER", "127.0.0.1:2999", 1);
  ::setenv("WEBKIT_INSPECTOR_HTTP_SERVER", "127.0.0.1:2998", 1);
  ::setenv("TESSAL_UNRELATED_VARIABLE", "kept", 1);
  // Both WebKit inspector server variables must be unset. An unrelated variable keeps its value,
  // and it is removed at the end so it does not leak into later tests.
  clear_inspector_environment();
  EXPECT_EQ(std::getenv("WEBKIT_INSPECTOR_SERVER"), nullptr);
  EXPECT_EQ(std::getenv("WEBKIT_INSPECTOR_HTTP_SERVER"), nullptr);
  ASSERT_NE(std::getenv("TESSAL_UNRELATED_VARIABLE"), nullptr);
  EXPECT_STREQ(std::getenv("TESSAL_UNRELATED_VARIABLE"), "kept");
  ::unsetenv("TESSAL_UNRELATED_VARIABLE");
}

}  // namespace
}  // namespace tessal::shell
