// Which commands a page may call. The manifests describe what each facility
// and the application itself can permit; a capability grants some of those
// permissions to windows; the resolved authority is what the command bridge
// consults on every call.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessal/core/expected.hpp"

namespace tessal::config {

struct PermissionScope {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

struct Permission {
  std::string identifier;
  std::optional<std::string> description;
  std::vector<std::string> commands_allowed;
  std::vector<std::string> commands_denied;
  std::optional<PermissionScope> scope;
  std::optional<std::vector<std::string>> platforms;
};

struct PermissionManifest {
  std::optional<std::vector<std::string>> default_permission_set;
  std::map<std::string, Permission> permissions;
  std::map<std::string, std::vector<std::string>> permission_sets;
};

// Local: the program's own embedded pages only.
enum class ExecutionContext { Local, Remote };

struct ResolvedCommand {
  ExecutionContext context = ExecutionContext::Local;
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
  std::optional<PermissionScope> scope;
};

// A grant: permissions (by reference "manifest:identifier", or a bare
// identifier of the application's own manifest) for some windows.
struct Capability {
  std::string identifier;
  ExecutionContext context = ExecutionContext::Local;
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  std::vector<std::string> permissions;
};

// Who is calling: the command as the page sent it, the labels of the calling
// window and web view, and whether the page is one of the program's own.
struct CommandOrigin {
  std::string_view command;
  std::string_view window_label;
  std::string_view webview_label;
  bool local_page = false;
};

inline constexpr std::string_view kAppManifestKey = "__app-acl__";

struct PermissionAuthority {
  std::map<std::string, PermissionManifest> manifests;
  std::map<std::string, std::vector<ResolvedCommand>> allowed_commands;
  std::map<std::string, std::vector<ResolvedCommand>> denied_commands;
  bool has_app_manifest = false;

  [[nodiscard]] bool allows(const CommandOrigin& origin) const;
};

// "Command {name} not allowed by ACL".
[[nodiscard]] std::string refusal_text(std::string_view command);

// The application's own commands, as the router knows them.
[[nodiscard]] const std::vector<std::string>& application_commands();

// Every manifest: the application's and the shell facilities'.
[[nodiscard]] std::map<std::string, PermissionManifest> permission_manifests();

// The one capability the configuration names.
[[nodiscard]] Capability wallet_local_capability();

// Resolves the grants of `capabilities` against `manifests`. An unknown
// permission reference is an error naming it.
[[nodiscard]] Expected<PermissionAuthority, std::string> resolve_permissions(
    std::map<std::string, PermissionManifest> manifests, const std::vector<Capability>& capabilities);

// The compiled-in authority: the manifests resolved with "wallet-local".
[[nodiscard]] PermissionAuthority permission_authority();

// Glob match with '*' (any run) and '?' (one byte).
[[nodiscard]] bool glob_matches(std::string_view pattern, std::string_view text) noexcept;

}  // namespace tessal::config
