/*
 * Runs the asset set's setup, then gathers configuration, package, icons and authority into a
 * context that keeps a pointer to the assets.
 */
#include "app_context.hpp"

namespace tessal::shell {

AppContext build_app_context(const EmbeddedAssetSet& assets) {
  assets.setup();
  return AppContext{config::app_configuration(), config::package_info(), window_icon_images(),
                    config::permission_authority(), &assets};
}

}  // namespace tessal::shell
