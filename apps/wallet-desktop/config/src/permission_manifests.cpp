// The permission manifests: the application's own, and the shell's facility
// manifests. Each facility command has an "allow-" and a "deny-" permission
// named after it, with underscores turned into hyphens.
#include <algorithm>

#include "tessal/config/app_configuration.hpp"
#include "tessal/config/permissions.hpp"

namespace tessal::config {
namespace {

// Copies the command and turns every underscore into a hyphen, so "toggle_maximize" becomes
// "toggle-maximize"; other characters, case included, are kept as they are.
std::string hyphenated(std::string_view command) {
  std::string name(command);
  std::replace(name.begin(), name.end(), '_', '-');
  return name;
}

// Adds an "allow-" permission that lists the command only as allowed and a "deny-" permission that
// lists it only as denied. A non-empty permission_name replaces the hyphenated command as the
// shared suffix, so several permission pairs can name the same command.
void add_pair(PermissionManifest& manifest, std::string_view command, std::string_view permission_name = {}) {
  const std::string name = permission_name.empty() ? hyphenated(command) : std::string(permission_name);
  Permission allow{"allow-" + name, std::nullopt, {std::string(command)}, {}, std::nullopt, std::nullopt};
  Permission deny{"deny-" + name, std::nullopt, {}, {std::string(command)}, std::nullopt, std::nullopt};
  // emplace keeps the entry already stored under an identifier, so a repeated name adds nothing
  // and the first pair wins.
  manifest.permissions.emplace(allow.identifier, std::move(allow));
  manifest.permissions.emplace(deny.identifier, std::move(deny));
}

// The default set names permissions by their hyphenated identifiers ("allow-emit-to" for
// "emit_to"); the code does not check that each of them exists in this manifest.
PermissionManifest facility(std::initializer_list<std::string_view> commands,
                            std::vector<std::string> default_set) {
  PermissionManifest manifest;
  for (auto command : commands) add_pair(manifest, command);
  manifest.default_permission_set = std::move(default_set);
  return manifest;
}

// One pair per application command and no default set: 14 commands give 28 permissions, which the
// permissions test asserts.
PermissionManifest application_manifest() {
  PermissionManifest manifest;
  for (const auto& command : application_commands()) add_pair(manifest, command);
  return manifest;
}

// "ask" and "confirm" are pairs for the same "message" command as "message" itself, so allow-ask,
// allow-confirm and allow-message each allow that one command.
PermissionManifest dialog_manifest() {
  PermissionManifest manifest;
  add_pair(manifest, "message", "ask");
  add_pair(manifest, "message", "confirm");
  add_pair(manifest, "message");
  add_pair(manifest, "open");
  add_pair(manifest, "save");
  // These three are what "dialog:default" grants when a capability names it, as the set-expansion
  // test shows for plugin:dialog|message.
  manifest.default_permission_set = std::vector<std::string>{"allow-message", "allow-save", "allow-open"};
  return manifest;
}

// Twenty-one window commands give 42 permissions; the default set holds eight allow permissions
// and none for close, minimize, dragging or the other commands that change the window.
PermissionManifest window_manifest() {
  return facility({"close", "destroy", "minimize", "unminimize", "maximize", "unmaximize", "toggle_maximize",
                   "internal_toggle_maximize", "start_dragging", "set_focus", "set_title", "show", "hide",
                   "is_maximized", "is_minimized", "is_visible", "is_focused", "title", "inner_size",
                   "outer_size", "scale_factor"},
                  {"allow-is-maximized", "allow-is-minimized", "allow-is-visible", "allow-is-focused",
                   "allow-title", "allow-inner-size", "allow-outer-size", "allow-scale-factor"});
}

}  // namespace

// Built once on first call and kept in alphabetical order. Both the application manifest and the
// wallet-local capability read this list, so a command added here is declared and granted to the
// main window together.
const std::vector<std::string>& application_commands() {
  static const std::vector<std::string> commands = {
      "backup_wallet_file",
      "change_wallet_password",
      "create_subaddress",
      "create_wallet",
      "local_node_status",
      "open_wallet",
      "restore_wallet_from_recovery_phrase",
      "save_receive_address_record",
      "verify_recipient_address_record",
      "wallet_archive_default_wallet",
      "wallet_default_path",
      "wallet_file_status",
      "wallet_recovery_phrase",
      "wallet_save_dialog_default_path",
  };
  return commands;
}

// Keys are manifest names; capabilities refer to a permission as "<key>:<identifier>", while
// unprefixed names belong to the application manifest stored under kAppManifestKey.
std::map<std::string, PermissionManifest> permission_manifests() {
  std::map<std::string, PermissionManifest> manifests;
  manifests.emplace(std::string(kAppManifestKey), application_manifest());
  // The "core" manifest has no permissions of its own; its default set only points at the default
  // sets of the other core manifests.
  PermissionManifest core;
  core.default_permission_set = std::vector<std::string>{
      "core:path:default", "core:event:default",     "core:window:default", "core:webview:default",
      "core:app:default",  "core:image:default",     "core:resources:default", "core:menu:default",
      "core:tray:default"};
  manifests.emplace("core", std::move(core));
  manifests.emplace("core:app", facility({"version", "name", "app_show", "app_hide", "default_window_icon"},
                                         {"allow-version", "allow-name"}));
  manifests.emplace("core:event", facility({"listen", "unlisten", "emit", "emit_to"},
                                           {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}));
  manifests.emplace("core:image", facility({"new", "from_bytes", "from_path", "rgba", "size"},
                                           {"allow-new", "allow-rgba", "allow-size"}));
  manifests.emplace("core:menu", facility({"new", "append", "popup", "items"}, {"allow-new", "allow-items"}));
  manifests.emplace("core:path", facility({"resolve_directory", "resolve", "normalize", "join", "dirname",
                                           "basename", "extname", "is_absolute"},
                                          {"allow-resolve-directory", "allow-normalize", "allow-join"}));
  manifests.emplace("core:resources", facility({"close"}, {"allow-close"}));
  manifests.emplace("core:tray", facility({"new", "remove_by_id", "set_icon", "set_tooltip"}, {"allow-new"}));
  manifests.emplace("core:webview", facility({"create_webview", "webview_position", "webview_size", "print"},
                                             {"allow-webview-position", "allow-webview-size"}));
  manifests.emplace("core:window", window_manifest());
  manifests.emplace("dialog", dialog_manifest());
  return manifests;
}

// Grants the main window, in the local context only, every application command plus seven shell
// permissions: 14 + 7 = 21 entries, matching the 21 names the resolved allow list must hold.
Capability wallet_local_capability() {
  Capability capability;
  capability.identifier = "wallet-local";
  capability.context = ExecutionContext::Local;
  capability.windows = {kMainWindowLabel};
  for (const auto& command : application_commands()) capability.permissions.push_back("allow-" + hyphenated(command));
  // Prefixed names resolve in the named manifest; for example "core:window:allow-start-dragging"
  // allows the window command start_dragging.
  for (auto name : {"dialog:allow-open", "dialog:allow-save", "core:window:allow-close", "core:window:allow-minimize",
                    "core:window:allow-toggle-maximize", "core:window:allow-start-dragging",
                    "core:window:allow-internal-toggle-maximize"}) {
    capability.permissions.emplace_back(name);
  }
  return capability;
}

}  // namespace tessal::config
