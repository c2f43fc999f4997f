/*
 * Reads the page's command names and JSON arguments for the shell's window and dialog commands.
 * find_shell_command maps a name to its kind. The read functions then check the arguments: a wrong
 * type becomes an error text, while an absent or null key takes its default. extension_pattern
 * turns a filter extension into a case-insensitive glob.
 */
#include "shell_commands.hpp"

#include <array>
#include <utility>

namespace tessal::shell {
namespace {

using nlohmann::json;

// Example: ("label", "window", "not a string") gives "invalid args `label` for command `window`:
// not a string".
std::string argument_error(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

Expected<std::optional<std::string>, std::string> optional_text(const json& options, const char* key,
                                                                std::string_view command) {
  const auto found = options.find(key);
  // Absent and null both mean no value. Any other non-string is an error that names the key.
  if (found == options.end() || found->is_null()) return std::optional<std::string>();
  if (!found->is_string()) return fail(argument_error("options", command, std::string(key) + " is not a string"));
  return std::optional<std::string>(found->get<std::string>());
}

Expected<bool, std::string> optional_flag(const json& options, const char* key, std::string_view command) {
  const auto found = options.find(key);
  // An absent or null flag reads as false, not as an error.
  if (found == options.end() || found->is_null()) return false;
  if (!found->is_boolean()) return fail(argument_error("options", command, std::string(key) + " is not a boolean"));
  return found->get<bool>();
}

Expected<std::vector<DialogFilter>, std::string> read_filters(const json& options, std::string_view command) {
  std::vector<DialogFilter> filters;
  const auto found = options.find("filters");
  // No filters key means an empty list.
  if (found == options.end() || found->is_null()) return filters;
  const auto bad = [&] { return fail(argument_error("options", command, "filters must be [{name, extensions}]")); };
  if (!found->is_array()) return bad();
  for (const auto& item : *found) {
    // Each item must be an object with a string name and an array of extensions. An empty
    // extensions array is accepted.
    if (!item.is_object() || !item.contains("name") || !item["name"].is_string() || !item.contains("extensions") ||
        !item["extensions"].is_array()) {
      return bad();
    }
    DialogFilter filter{item["name"].get<std::string>(), {}};
    for (const auto& extension : item["extensions"]) {
      // A single non-string extension rejects the whole filters list.
      if (!extension.is_string()) return bad();
      filter.extensions.push_back(extension.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

// The options object: {options: {...}} as the page sends it; absent means defaults.
Expected<json, std::string> options_of(const json& arguments, std::string_view command) {
  if (!arguments.is_object()) return fail(argument_error("options", command, "arguments are not an object"));
  const auto found = arguments.find("options");
  // Missing or null options yield an empty object, so every option falls back to its default.
  if (found == arguments.end() || found->is_null()) return json::object();
  if (!found->is_object()) return fail(argument_error("options", command, "not an object"));
  return *found;
}

}  // namespace

std::optional<ShellCommand> find_shell_command(std::string_view name) noexcept {
  using Kind = ShellCommand::Kind;
  // Eight names, compared exactly; a name not in the table gives nullopt.
  static constexpr std::array<std::pair<std::string_view, ShellCommand>, 8> kCommands = {{
      {"plugin:window|minimize", {Kind::Window, WindowCommand::Minimize, {}}},
      {"plugin:window|toggle_maximize", {Kind::Window, WindowCommand::ToggleMaximize, {}}},
      {"plugin:window|internal_toggle_maximize", {Kind::Window, WindowCommand::InternalToggleMaximize, {}}},
      {"plugin:window|close", {Kind::Window, WindowCommand::Close, {}}},
      {"plugin:window|start_dragging", {Kind::Window, WindowCommand::StartDragging, {}}},
      {"plugin:dialog|open", {Kind::FileDialog, {}, FileDialogRequest::Kind::Open}},
      {"plugin:dialog|save", {Kind::FileDialog, {}, FileDialogRequest::Kind::Save}},
      {"plugin:dialog|message", {Kind::MessageDialog, {}, {}}},
  }};
  for (const auto& [known, command] : kCommands) {
    // A linear scan: a name must match in full, including case.
    if (known == name) return command;
  }
  return std::nullopt;
}

Expected<FileDialogRequest, std::string> read_file_dialog_arguments(FileDialogRequest::Kind kind,
                                                                    const json& arguments) {
  // This name appears only in error texts.
  const std::string_view command = kind == FileDialogRequest::Kind::Open ? "open" : "save";
  auto options = options_of(arguments, command);
  if (!options) return fail(std::move(options.error()));
  FileDialogRequest request;
  request.kind = kind;
  auto title = optional_text(*options, "title", command);
  auto default_path = optional_text(*options, "defaultPath", command);
  auto filters = read_filters(*options, command);
  auto multiple = optional_flag(*options, "multiple", command);
  auto directory = optional_flag(*options, "directory", command);
  // All five fields are read before any error is returned. The first failure in the order title,
  // defaultPath, filters, multiple, directory is the one reported.
  for (const std::string* error : {title ? nullptr : &title.error(), default_path ? nullptr : &default_path.error(),
                                   filters ? nullptr : &filters.error(), multiple ? nullptr : &multiple.error(),
                                   directory ? nullptr : &directory.error()}) {
    if (error) return fail(*error);
  }
  request.title = *title;
  request.default_path = *default_path;
  request.filters = std::move(*filters);
  // multiple and directory are kept only for Open. A Save request always has both false, even if
  // the page sent true.
  request.multiple = kind == FileDialogRequest::Kind::Open && *multiple;
  request.directory = kind == FileDialogRequest::Kind::Open && *directory;
  return request;
}

Expected<MessageDialogRequest, std::string> read_message_dialog_arguments(const json& arguments) {
  // message must be present and must be a string; title and buttons are optional.
  if (!arguments.is_object() || !arguments.contains("message")) {
    return fail(argument_error("message", "message", "command message missing required key message"));
  }
  const json& message = arguments["message"];
  if (!message.is_string()) return fail(argument_error("message", "message", "not a string"));
  MessageDialogRequest request{message.get<std::string>(), std::nullopt, false};
  // A title or buttons value that is not a string is ignored rather than refused.
  if (auto title = arguments.find("title"); title != arguments.end() && title->is_string()) {
    request.title = title->get<std::string>();
  }
  if (auto buttons = arguments.find("buttons"); buttons != arguments.end() && buttons->is_string()) {
    // Only the exact text "OkCancel" adds a cancel button. Any other buttons value leaves
    // with_cancel false.
    request.with_cancel = buttons->get<std::string>() == "OkCancel";
  }
  return request;
}

Expected<std::string, std::string> read_window_label(const json& arguments, std::string_view caller_label) {
  // Non-object arguments, a missing label and a null label all fall back to the caller's own
  // window label.
  if (!arguments.is_object()) return std::string(caller_label);
  const auto found = arguments.find("label");
  if (found == arguments.end() || found->is_null()) return std::string(caller_label);
  if (!found->is_string()) return fail(argument_error("label", "window", "not a string"));
  return found->get<std::string>();
}

std::string extension_pattern(std::string_view extension) {
  // A lone "*" is returned as is and matches every file name.
  if (extension == "*") return "*";
  std::string pattern = "*.";
  for (char c : extension) {
    // Only ASCII letters change case: for a letter, lower and upper differ; for anything else,
    // both equal c.
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    // Example: "Png" gives "*.[pP][nN][gG]", which matches any case.
    if (lower != upper) {
      pattern += '[';
      pattern += lower;
      pattern += upper;
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      pattern += '[';
      pattern += c;
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

}  // namespace tessal::shell
