/*
 * Builds the compiled-in configuration from the identity constants: a single main window record,
 * the content security policy, the one capability name and the packaging settings. find_window
 * then looks windows up by label in a configuration built here.
 */
#include "tessal/config/app_configuration.hpp"

#include "tessal/config/app_identity.hpp"

namespace tessal::config {
namespace {

WindowConfig main_window() {
  WindowConfig window;
  window.label = kMainWindowLabel;
  window.create = false;  // the set-up hook builds it
  window.url = "index.html";
  window.title = std::string(kProductName);
  window.width = 1180;
  window.height = 820;
  // The minimum size lets the user shrink the window but not below 780 by 620.
  window.min_width = 780;
  window.min_height = 620;
  return window;
}

// The page talks to the program only through the script-message bridge, which
// is no network origin: "connect-src" therefore admits nothing at all.
ContentSecurityPolicy content_security_policy() {
  // "img-src" also admits data: URLs, so inline images encoded in the page load while every other
  // source stays limited to the program's own pages.
  return {
      {"base-uri", "'self'"},      {"connect-src", "'none'"},   {"default-src", "'self'"},
      {"font-src", "'self'"},      {"form-action", "'none'"},   {"frame-ancestors", "'none'"},
      {"img-src", "'self' data:"}, {"object-src", "'none'"},    {"script-src", "'self'"},
      {"style-src", "'self'"},
  };
}

}  // namespace

AppConfiguration app_configuration() {
  AppConfiguration configuration;
  configuration.product_name = std::string(kProductName);
  configuration.version = std::string(kVersion);
  configuration.identifier = std::string(kApplicationIdentifier);
  // The list holds only this window, so find_window with kMainWindowLabel returns it.
  configuration.windows = {main_window()};
  configuration.content_security_policy = content_security_policy();
  configuration.capabilities = {"wallet-local"};
  configuration.development_url = "http://localhost:1420/";
  configuration.frontend_folder = "../frontend/dist";
  configuration.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                                "icons/icon.ico"};
  return configuration;
}

PackageInfo package_info() {
  // The numbers are written out by hand, so they must be kept in step with kVersion, "0.1.0".
  return PackageInfo{std::string(kProductName), SemanticVersion{0, 1, 0, "", ""}, "", "",
                     std::string(kPackageName)};
}

// Returns a pointer into `configuration.windows`, valid only while that configuration lives
// unchanged. With duplicate labels, the earliest one wins.
const WindowConfig* find_window(const AppConfiguration& configuration, std::string_view label) {
  for (const auto& window : configuration.windows) {
    if (window.label == label) return &window;
  }
  return nullptr;
}

}  // namespace tessal::config
