/*
 * Checks the shell's command table and its argument readers. extension_pattern brackets each
 * letter of an extension with both of its cases, and find_shell_command matches only exact plugin
 * command names. The file-dialog, window-label and message readers each return either a filled
 * request or an error string that names the argument and the command.
 */
#include <gtest/gtest.h>

#include "shell_commands.hpp"

namespace tessal::shell {
namespace {

using nlohmann::json;

TEST(ShellCommands, ExtensionPatternsMatchAnyLetterCase) {
  // Letters become bracketed case pairs and digits stay as they are. A lone "*" stays a bare
  // wildcard, while a "*" inside an extension is bracketed so it matches only a literal star.
  const struct {
    std::string_view extension, pattern;
  } cases[] = {{"tslw", "*.[tT][sS][lL][wW]"}, {"TSLR", "*.[tT][sS][lL][rR]"}, {"*", "*"}, {"v1", "*.[vV]1"},
               {"a*", "*.[aA][*]"}};
  for (const auto& row : cases) EXPECT_EQ(extension_pattern(row.extension), row.pattern) << row.extension;
}

TEST(ShellCommands, NamesTheShellHandles) {
  EXPECT_EQ(find_shell_command("plugin:window|start_dragging")->window, WindowCommand::StartDragging);
  EXPECT_EQ(find_shell_command("plugin:dialog|save")->dialog, FileDialogRequest::Kind::Save);
  EXPECT_EQ(find_shell_command("plugin:dialog|message")->kind, ShellCommand::Kind::MessageDialog);
  // Matching uses the exact case and prefix. A known command in another case, a window command the
  // shell does not handle, and an empty name all give no match.
  for (std::string_view other : {"open_wallet", "plugin:window|set_title", "plugin:dialog|Open", ""}) {
    EXPECT_FALSE(find_shell_command(other)) << other;
  }
}

TEST(ShellCommands, FileDialogArguments) {
  auto open = read_file_dialog_arguments(
      FileDialogRequest::Kind::Open,
      json::parse(R"({"options":{"title":"Файл","filters":[{"name":"Tessal","extensions":["tslw"]}],
                     "defaultPath":"/home/a","multiple":true,"directory":false}})"));
  ASSERT_TRUE(open) << open.error();
  EXPECT_EQ(open->title, "Файл");
  ASSERT_EQ(open->filters.size(), 1u);
  EXPECT_EQ(open->filters[0].extensions, std::vector<std::string>{"tslw"});
  EXPECT_EQ(open->default_path, "/home/a");
  EXPECT_TRUE(open->multiple);

  auto save = read_file_dialog_arguments(FileDialogRequest::Kind::Save, json::parse(R"({"options":{"multiple":true}})"));
  ASSERT_TRUE(save);
  EXPECT_FALSE(save->multiple);  // a save dialog picks one path
  // With no options key at all, the reader still succeeds and takes defaults.
  EXPECT_TRUE(read_file_dialog_arguments(FileDialogRequest::Kind::Open, json::object()));

  // Each error names the options argument and the open command, then the first thing found wrong.
  // The last row fails because the arguments themselves are an array.
  const struct {
    const char* arguments;
    const char* error;
  } bad[] = {
      {R"({"options":{"title":5}})", "invalid args `options` for command `open`: title is not a string"},
      {R"({"options":{"filters":[{"name":"x"}]}})", "invalid args `options` for command `open`: filters must be [{name, extensions}]"},
      {R"({"options":{"multiple":"yes"}})", "invalid args `options` for command `open`: multiple is not a boolean"},
      {R"({"options":[]})", "invalid args `options` for command `open`: not an object"},
      {R"([])", "invalid args `options` for command `open`: arguments are not an object"},
  };
  for (const auto& row : bad) {
    auto read = read_file_dialog_arguments(FileDialogRequest::Kind::Open, json::parse(row.arguments));
    ASSERT_FALSE(read) << row.arguments;
    EXPECT_EQ(read.error(), row.error);
  }
}

TEST(ShellCommands, WindowLabelAndMessageArguments) {
  EXPECT_EQ(*read_window_label(json::parse(R"({"label":"main"})"), "caller"), "main");
  // When the arguments carry no label, the caller's own label is used.
  EXPECT_EQ(*read_window_label(json::object(), "caller"), "caller");
  EXPECT_FALSE(read_window_label(json::parse(R"({"label":1})"), "caller"));
  auto message = read_message_dialog_arguments(json::parse(R"({"message":"m","buttons":"OkCancel"})"));
  ASSERT_TRUE(message);
  // The buttons string OkCancel sets with_cancel. A message is required, so an empty object is
  // refused.
  EXPECT_TRUE(message->with_cancel);
  EXPECT_FALSE(read_message_dialog_arguments(json::object()));
}

}  // namespace
}  // namespace tessal::shell
