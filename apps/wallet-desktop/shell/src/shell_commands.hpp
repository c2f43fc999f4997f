// The shell's own commands: window operations for the page's title bar and
// the native dialogs. Here only their names and arguments; the engine does them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessal/core/expected.hpp"

namespace tessal::shell {

enum class WindowCommand { Minimize, ToggleMaximize, InternalToggleMaximize, Close, StartDragging };

struct DialogFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot; "*" for any
};

struct FileDialogRequest {
  enum class Kind { Open, Save };
  Kind kind = Kind::Open;
  std::optional<std::string> title;
  std::vector<DialogFilter> filters;
  std::optional<std::string> default_path;
  bool multiple = false;
  bool directory = false;
};

struct MessageDialogRequest {
  std::string message;
  std::optional<std::string> title;
  bool with_cancel = false;  // buttons "OkCancel"
};

// What a shell command name stands for; nothing for the names the router owns.
struct ShellCommand {
  enum class Kind { Window, FileDialog, MessageDialog };
  Kind kind;
  WindowCommand window = WindowCommand::Close;
  FileDialogRequest::Kind dialog = FileDialogRequest::Kind::Open;
};
[[nodiscard]] std::optional<ShellCommand> find_shell_command(std::string_view name) noexcept;

// Argument readers; the error is the English text the page receives.
[[nodiscard]] Expected<FileDialogRequest, std::string> read_file_dialog_arguments(FileDialogRequest::Kind kind,
                                                                                  const nlohmann::json& arguments);
[[nodiscard]] Expected<MessageDialogRequest, std::string> read_message_dialog_arguments(
    const nlohmann::json& arguments);
// The window a window command names: its "label" argument, else the caller's.
[[nodiscard]] Expected<std::string, std::string> read_window_label(const nlohmann::json& arguments,
                                                                   std::string_view caller_label);

// A file-name pattern that matches the extension in any letter case:
// "tslw" -> "*.[tT][sS][lL][wW]"; "*" -> "*".
[[nodiscard]] std::string extension_pattern(std::string_view extension);

}  // namespace tessal::shell
