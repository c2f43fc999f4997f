// The application's whole configuration, compiled in: identity, the one
// window record, the content security policy and the capability it grants.
// Nothing here is read from a file, the registry or the command line.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessal::config {

// One window record. Only the settings that mean something to this program
// on its platforms are kept; those of other systems' window kinds are left out.
struct WindowConfig {
  std::string label;
  bool create = true;
  std::string url;
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<double> x;
  std::optional<double> y;
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool decorations = true;
  bool shadow = true;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool skip_taskbar = false;
  bool content_protected = false;
  bool drag_drop_enabled = true;
  bool browser_accelerator_keys = true;
  bool zoom_hotkeys_enabled = false;
  bool general_autofill_enabled = true;
  bool incognito = false;
  bool javascript_disabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  std::optional<std::string> user_agent;
  std::optional<std::string> additional_browser_args;
  std::optional<std::string> proxy_url;
  std::optional<std::string> data_directory;
  std::optional<bool> devtools;
  std::optional<std::string> background_color;
};

// Directive name -> source text. The served policy's order carries no meaning.
using ContentSecurityPolicy = std::map<std::string, std::string>;

struct AppConfiguration {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  ContentSecurityPolicy content_security_policy;
  std::vector<std::string> capabilities;  // by identifier
  std::string development_url;            // development builds only
  std::string frontend_folder;            // packaging only, relative to this folder
  std::vector<std::string> bundle_icons;  // packaging only
  std::map<std::string, std::string> facility_settings;
};

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;
  std::string build;
  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// The label of the one window the program opens.
inline constexpr const char* kMainWindowLabel = "main";

[[nodiscard]] AppConfiguration app_configuration();
[[nodiscard]] PackageInfo package_info();

// The first window record whose label equals `label` byte for byte, or nothing.
[[nodiscard]] const WindowConfig* find_window(const AppConfiguration& configuration, std::string_view label);

}  // namespace tessal::config
