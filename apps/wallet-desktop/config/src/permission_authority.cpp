// Resolving capabilities into the per-command allow and deny lists, and the
// check that the command bridge makes on every call.
#include <functional>

#include "tessal/config/permissions.hpp"

namespace tessal::config {
namespace {

// Top-level references start at depth 0, so nine levels (0 through 8) resolve. A set that includes
// itself, directly or through others, fails with an error instead of recursing without end.
constexpr int kMaximumSetDepth = 8;

// The name under which a facility command reaches the bridge:
// "plugin:" + facility + "|" + command; the application's commands keep their own.
std::string bridge_command_name(std::string_view manifest_key, std::string_view command) {
  // Example: key "core:window" and command "close" give "plugin:window|close". The application's
  // key leaves "close" as it is.
  if (manifest_key == kAppManifestKey) return std::string(command);
  std::string_view facility = manifest_key;
  if (facility.substr(0, 5) == "core:") facility.remove_prefix(5);
  return "plugin:" + std::string(facility) + "|" + std::string(command);
}

struct Resolver {
  const std::map<std::string, PermissionManifest>& manifests;
  // The pointers point into the `manifests` map this resolver reads, so that map must not change
  // while `found` is used. A permission reached twice is appended twice.
  std::vector<std::pair<std::string, const Permission*>> found;  // manifest key, permission

  // A reference with a ':' names its manifest before the last ':'; a bare one
  // is relative to `relative_to`.
  [[nodiscard]] Expected<void, std::string> add(std::string_view reference, std::string_view relative_to,
                                                int depth) {
    if (depth > kMaximumSetDepth) return fail("permission sets nest too deeply at " + std::string(reference));
    std::string key(relative_to);
    std::string identifier(reference);
    // Splits at the last ':'. For example, "core:window:allow-close" gives key "core:window" and
    // identifier "allow-close".
    if (const auto colon = reference.rfind(':'); colon != std::string_view::npos) {
      key = std::string(reference.substr(0, colon));
      identifier = std::string(reference.substr(colon + 1));
    }
    const auto manifest = manifests.find(key);
    if (manifest == manifests.end()) return fail("unknown permission " + std::string(reference));
    // A permission is looked up before a set of the same name. "default" is used only when no set
    // is called that.
    if (const auto permission = manifest->second.permissions.find(identifier);
        permission != manifest->second.permissions.end()) {
      found.emplace_back(key, &permission->second);
      return {};
    }
    const std::vector<std::string>* members = nullptr;
    if (const auto set = manifest->second.permission_sets.find(identifier);
        set != manifest->second.permission_sets.end()) {
      members = &set->second;
    } else if (identifier == "default" && manifest->second.default_permission_set) {
      members = &*manifest->second.default_permission_set;
    }
    if (!members) return fail("unknown permission " + std::string(reference));
    for (const auto& member : *members) {
      // Members resolve relative to the set's own manifest key. The first failure stops the whole
      // walk and is passed up unchanged.
      if (auto added = add(member, key, depth + 1); !added) return added;
    }
    return {};
  }
};

bool admits(const ResolvedCommand& entry, const CommandOrigin& origin) {
  // A Local entry admits only the program's own pages, and a Remote entry admits only other pages.
  if ((entry.context == ExecutionContext::Local) != origin.local_page) return false;
  // A window or a web-view pattern match is enough. An entry with both lists empty admits nothing.
  for (const auto& pattern : entry.window_patterns) {
    if (glob_matches(pattern, origin.window_label)) return true;
  }
  for (const auto& pattern : entry.webview_patterns) {
    if (glob_matches(pattern, origin.webview_label)) return true;
  }
  return false;
}

bool any_admits(const std::map<std::string, std::vector<ResolvedCommand>>& list, const CommandOrigin& origin) {
  // Commands are looked up by their exact name as sent. Only window and web-view labels are
  // matched as globs.
  const auto entries = list.find(std::string(origin.command));
  if (entries == list.end()) return false;
  for (const auto& entry : entries->second) {
    if (admits(entry, origin)) return true;
  }
  return false;
}

}  // namespace

bool PermissionAuthority::allows(const CommandOrigin& origin) const {
  // Deny wins. A command needs at least one admitting allow entry and no admitting deny entry, so
  // a command listed nowhere is refused.
  return any_admits(allowed_commands, origin) && !any_admits(denied_commands, origin);
}

std::string refusal_text(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

Expected<PermissionAuthority, std::string> resolve_permissions(std::map<std::string, PermissionManifest> manifests,
                                                               const std::vector<Capability>& capabilities) {
  PermissionAuthority authority;
  // Computed before `manifests` is moved into the authority at the end.
  authority.has_app_manifest = manifests.count(std::string(kAppManifestKey)) != 0;
  for (const auto& capability : capabilities) {
    // Each capability gets a fresh resolver, so one capability's windows never pick up another's
    // permissions.
    Resolver resolver{manifests, {}};
    for (const auto& reference : capability.permissions) {
      // Any unknown reference fails the whole resolution; no partial authority is returned.
      if (auto added = resolver.add(reference, kAppManifestKey, 0); !added) return fail(std::move(added.error()));
    }
    const ResolvedCommand entry{capability.context, capability.windows, capability.webviews, std::nullopt};
    for (const auto& [key, permission] : resolver.found) {
      for (const auto& command : permission->commands_allowed) {
        authority.allowed_commands[bridge_command_name(key, command)].push_back(entry);
      }
      for (const auto& command : permission->commands_denied) {
        authority.denied_commands[bridge_command_name(key, command)].push_back(entry);
      }
    }
  }
  // The move comes last because every resolver above reads the local map by reference and holds
  // pointers into it.
  authority.manifests = std::move(manifests);
  return authority;
}

PermissionAuthority permission_authority() {
  auto resolved = resolve_permissions(permission_manifests(), {wallet_local_capability()});
  // The manifests and the capability are constants of the program; a failure
  // here is a fault of the build, caught by the tests.
  return resolved ? std::move(*resolved) : PermissionAuthority{};
}

bool glob_matches(std::string_view pattern, std::string_view text) noexcept {
  // `star` remembers the latest '*' and `resume` the text position it currently absorbs up to. On
  // a mismatch, the star takes one more byte and matching retries from there.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      // Example: pattern "ma*n" on "main". After "ma", '*' is noted with resume 2. 'n' against 'i'
      // fails, so the star absorbs 'i' and matching restarts at text position 3. 'n' then matches.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Trailing stars match the empty rest. So "*" matches any text, including an empty one, while an
  // empty pattern matches only empty text.
  return p == pattern.size();
}

}  // namespace tessal::config
