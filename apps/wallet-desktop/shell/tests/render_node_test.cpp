/*
 * Tests gpu_render_node_available against a temporary folder. SetUp creates the folder with
 * mkdtemp, each table row empties it and fills it with plain files and folders, and TearDown
 * removes it. A name shaped like a render node counts only when it opens as a file, so a folder
 * with that name does not count.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "render_node.hpp"

namespace tessal::shell {
namespace {

namespace fs = std::filesystem;

class RenderNode : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tessal-dri-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so afterwards pattern holds the real folder name.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(RenderNode, OnlyARenderNodeThatOpensCounts) {
  const struct {
    std::vector<std::string> files;
    std::vector<std::string> folders;
    bool available;
  } cases[] = {
      {{}, {}, false},                                  // an empty folder
      {{"card0", "controlD64"}, {}, false},             // display nodes only
      {{"card0", "renderD128"}, {}, true},              // a render node
      {{}, {"renderD128"}, false},                      // named so, but it does not open
      {{"renderD129"}, {"renderD128"}, true},           // the second one opens
  };
  for (const auto& row : cases) {
    // Emptying the folder before each row keeps one row's nodes from affecting the next.
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
    // Each file gets a single zero byte, so it exists on disk and can be opened.
    for (const auto& name : row.files) std::ofstream(folder_ / name).put('\0');
    for (const auto& name : row.folders) fs::create_directory(folder_ / name);
    EXPECT_EQ(gpu_render_node_available(folder_), row.available) << testing::PrintToString(row.files);
  }
}

TEST_F(RenderNode, AMissingFolderMeansNoGpu) {
  EXPECT_FALSE(gpu_render_node_available(folder_ / "absent"));
}

}  // namespace
}  // namespace tessal::shell
