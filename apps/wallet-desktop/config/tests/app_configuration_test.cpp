/*
 * Checks the fixed desktop configuration against literal expectations: there is one window, found
 * only by its exact label, along with the main window's geometry and flags, the product identity,
 * the package data and the ten content security directives. Each test builds its own configuration
 * through app_configuration() or package_info(), so a changed value in the configuration must be
 * changed here too.
 */
#include <gtest/gtest.h>

#include "tessal/config/app_configuration.hpp"

namespace tessal::config {
namespace {

TEST(AppConfiguration, OneWindowFoundOnlyByTheExactLabelMain) {
  const auto configuration = app_configuration();
  ASSERT_EQ(configuration.windows.size(), 1u);
  ASSERT_NE(find_window(configuration, "main"), nullptr);
  // The last case is five bytes long with an embedded NUL, so the lookup has to compare the whole
  // view and not stop at the terminator; "mai" and "main " rule out prefix matching and trimming.
  for (std::string_view other : {std::string_view("Main"), std::string_view("main "), std::string_view("mai"), std::string_view(""), std::string_view("main\0", 5)}) {
    EXPECT_EQ(find_window(configuration, other), nullptr) << other;
  }
}

TEST(AppConfiguration, MainWindowRecord) {
  const auto configuration = app_configuration();
  const WindowConfig& window = *find_window(configuration, "main");
  EXPECT_FALSE(window.create);
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.title, "Tessal Wallet");
  EXPECT_EQ(window.width, 1180);
  EXPECT_EQ(window.height, 820);
  EXPECT_EQ(window.min_width, 780);
  EXPECT_EQ(window.min_height, 620);
  // Each of these optional limits, positions and data directory must be absent, not merely zero.
  EXPECT_FALSE(window.max_width || window.max_height || window.x || window.y || window.data_directory);
  EXPECT_TRUE(window.resizable && window.maximizable && window.minimizable && window.closable);
  EXPECT_TRUE(window.decorations && window.shadow && window.visible && window.focus);
  EXPECT_FALSE(window.fullscreen || window.maximized || window.transparent || window.zoom_hotkeys_enabled);
}

TEST(AppConfiguration, IdentityAndPackage) {
  const auto configuration = app_configuration();
  EXPECT_EQ(configuration.product_name, "Tessal Wallet");
  EXPECT_EQ(configuration.version, "0.1.0");
  EXPECT_EQ(configuration.identifier, "org.tessal.wallet");
  // The capability name must match the identifier that wallet_local_capability sets.
  EXPECT_EQ(configuration.capabilities, std::vector<std::string>{"wallet-local"});
  EXPECT_TRUE(configuration.facility_settings.empty());
  const auto package = package_info();
  EXPECT_EQ(package.name, "Tessal Wallet");
  EXPECT_EQ(package.version, (SemanticVersion{0, 1, 0, "", ""}));
  EXPECT_EQ(package.package_name, "tessal-wallet-desktop");
}

TEST(AppConfiguration, TenPolicyDirectivesAndNoNetworkForTheBridge) {
  // connect-src 'none' denies the page any fetch or socket connection, and form-action 'none'
  // denies form submission; only images may also come from data: URLs.
  const ContentSecurityPolicy expected = {
      {"base-uri", "'self'"},      {"connect-src", "'none'"}, {"default-src", "'self'"},
      {"font-src", "'self'"},      {"form-action", "'none'"}, {"frame-ancestors", "'none'"},
      {"img-src", "'self' data:"}, {"object-src", "'none'"},  {"script-src", "'self'"},
      {"style-src", "'self'"},
  };
  EXPECT_EQ(app_configuration().content_security_policy, expected);
}

}  // namespace
}  // namespace tessal::config
