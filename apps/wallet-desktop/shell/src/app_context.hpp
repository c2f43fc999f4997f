// The application context: everything the shell reads while it runs, built
// once at start on its own thread and never changed afterwards.
#pragma once

#include <span>

#include "embedded_assets.hpp"
#include "embedded_blob.hpp"
#include "tessal/config/app_configuration.hpp"
#include "tessal/config/permissions.hpp"

namespace tessal::shell {

struct AppContext {
  config::AppConfiguration configuration;
  config::PackageInfo package;
  std::span<const EmbeddedBlob> default_window_icon;  // PNG images, several sizes
  config::PermissionAuthority authority;
  const EmbeddedAssetSet* assets = nullptr;
};

[[nodiscard]] AppContext build_app_context(const EmbeddedAssetSet& assets);

}  // namespace tessal::shell
