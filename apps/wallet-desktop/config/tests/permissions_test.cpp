/*
 * Tests the resolved permission authority for the shipped manifests and capability: the exact
 * allow list, the manifest keys and the application pairs, refusals by command, window and page
 * origin, the refusal text, deny precedence with set expansion through resolve_permissions, and
 * glob_matches on its own. The authority and manifests are rebuilt in each test, so no state
 * carries over between them.
 */
#include <gtest/gtest.h>

#include "tessal/config/permissions.hpp"

namespace tessal::config {
namespace {

// Kept in sorted order because the first test compares it with the iteration order of
// allowed_commands. Shell commands appear as "plugin:<facility>|<command>" with their underscores,
// not as hyphenated permission names.
const std::vector<std::string> kAllowedForMain = {
    "backup_wallet_file",
    "change_wallet_password",
    "create_subaddress",
    "create_wallet",
    "local_node_status",
    "open_wallet",
    "plugin:dialog|open",
    "plugin:dialog|save",
    "plugin:window|close",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|minimize",
    "plugin:window|start_dragging",
    "plugin:window|toggle_maximize",
    "restore_wallet_from_recovery_phrase",
    "save_receive_address_record",
    "verify_recipient_address_record",
    "wallet_archive_default_wallet",
    "wallet_default_path",
    "wallet_file_status",
    "wallet_recovery_phrase",
    "wallet_save_dialog_default_path",
};

// Each command resolves to exactly one entry: the local context, the window pattern "main", no
// webview patterns and no scope. The deny list stays empty because the capability grants only
// allow- permissions.
TEST(Permissions, ResolvedAllowListIsExactlyTheTwentyOneNames) {
  const auto authority = permission_authority();
  std::vector<std::string> names;
  for (const auto& [name, entries] : authority.allowed_commands) {
    names.push_back(name);
    ASSERT_EQ(entries.size(), 1u) << name;
    EXPECT_EQ(entries[0].context, ExecutionContext::Local);
    EXPECT_EQ(entries[0].window_patterns, std::vector<std::string>{"main"});
    EXPECT_TRUE(entries[0].webview_patterns.empty());
    EXPECT_FALSE(entries[0].scope);
  }
  EXPECT_EQ(names, kAllowedForMain);
  EXPECT_TRUE(authority.denied_commands.empty());
  EXPECT_TRUE(authority.has_app_manifest);
}

// Twelve manifests in sorted key order; the application manifest holds 14 commands times 2 = 28
// permissions and no default set.
TEST(Permissions, TwelveManifestsAndTheApplicationPairs) {
  const auto authority = permission_authority();
  std::vector<std::string> keys;
  for (const auto& [key, manifest] : authority.manifests) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"__app-acl__", "core", "core:app", "core:event", "core:image",
                                            "core:menu", "core:path", "core:resources", "core:tray",
                                            "core:webview", "core:window", "dialog"}));
  const auto& app = authority.manifests.at("__app-acl__");
  EXPECT_FALSE(app.default_permission_set);
  EXPECT_TRUE(app.permission_sets.empty());
  ASSERT_EQ(app.permissions.size(), 28u);
  const auto& allow = app.permissions.at("allow-restore-wallet-from-recovery-phrase");
  EXPECT_EQ(allow.commands_allowed, std::vector<std::string>{"restore_wallet_from_recovery_phrase"});
  EXPECT_TRUE(allow.commands_denied.empty());
  const auto& deny = app.permissions.at("deny-wallet-save-dialog-default-path");
  EXPECT_EQ(deny.commands_denied, std::vector<std::string>{"wallet_save_dialog_default_path"});
  EXPECT_EQ(authority.manifests.at("dialog").default_permission_set,
            (std::vector<std::string>{"allow-message", "allow-save", "allow-open"}));
}

// The fourth field set to false is the foreign-page case. "mainx" with webview "main" shows that
// the window label itself must match the "main" pattern.
TEST(Permissions, CheckRefusesOtherNamesLabelsAndForeignPages) {
  const auto authority = permission_authority();
  for (const auto& name : kAllowedForMain) {
    EXPECT_TRUE(authority.allows({name, "main", "main", true})) << name;
    EXPECT_FALSE(authority.allows({name, "main", "main", false})) << name << " from a foreign page";
    EXPECT_FALSE(authority.allows({name, "other", "other", true})) << name << " from another window";
    EXPECT_FALSE(authority.allows({name, "mainx", "main", true})) << name;
  }
  // The first five belong to granted facilities but were never allowed; the rest test case,
  // trailing spaces and the empty name.
  for (std::string_view refused : {"plugin:dialog|message", "plugin:window|maximize", "plugin:window|set_focus",
                                   "plugin:window|set_title", "plugin:event|listen", "Open_wallet", "open_wallet ",
                                   "plugin:dialog|open ", ""}) {
    EXPECT_FALSE(authority.allows({refused, "main", "main", true})) << refused;
  }
  EXPECT_EQ(refusal_text("plugin:dialog|message"), "Command plugin:dialog|message not allowed by ACL");
}

// "wind" matches only "w*" and gets dialog:default plus open_wallet. "west" matches both "w*" and
// "west", so the refuse capability's deny entries override the grant for open_wallet and
// plugin:dialog|save.
TEST(Permissions, DenyEntriesWinAndSetsExpand) {
  auto manifests = permission_manifests();
  Capability grant{"grant", ExecutionContext::Local, {"w*"}, {}, {"dialog:default", "allow-open-wallet"}};
  Capability refuse{"refuse", ExecutionContext::Local, {"west"}, {}, {"deny-open-wallet", "dialog:deny-save"}};
  auto resolved = resolve_permissions(manifests, {grant, refuse});
  ASSERT_TRUE(resolved) << resolved.error();
  EXPECT_TRUE(resolved->allows({"plugin:dialog|message", "wind", "", true}));
  EXPECT_TRUE(resolved->allows({"open_wallet", "wind", "", true}));
  EXPECT_FALSE(resolved->allows({"open_wallet", "west", "", true}));
  EXPECT_FALSE(resolved->allows({"plugin:dialog|save", "west", "", true}));
  EXPECT_TRUE(resolved->allows({"plugin:dialog|save", "wind", "", true}));

  // One unknown permission makes the whole resolution fail, and the error names it in its prefixed
  // form.
  auto unknown = resolve_permissions(manifests, {{"bad", ExecutionContext::Local, {"main"}, {}, {"dialog:allow-x"}}});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "unknown permission dialog:allow-x");
}

// Matching is over the whole text and case-sensitive: "*" takes any run, the empty one included,
// and "?" takes exactly one character, so "m?in" misses "min" and "a*b*c" needs a final c.
TEST(Permissions, GlobPatterns) {
  const struct {
    std::string_view pattern, text;
    bool matches;
  } cases[] = {
      {"main", "main", true}, {"main", "Main", false}, {"main", "main2", false}, {"m*", "main", true},
      {"*", "", true},        {"m?in", "main", true},  {"m?in", "min", false},   {"*n", "main", true},
      {"a*b*c", "axxbyc", true}, {"a*b*c", "axxbyd", false},
  };
  for (const auto& row : cases) EXPECT_EQ(glob_matches(row.pattern, row.text), row.matches) << row.pattern << " " << row.text;
}

}  // namespace
}  // namespace tessal::config
