// Whether this machine offers the web view a GPU: a DRM render node that the
// process can open.
#pragma once

#include <filesystem>

namespace tessal::shell {

// True when `dri_folder` holds a render node ("renderD…") that opens for
// reading and writing. Without one, WebKitGTK's compositor runs on a software
// GL rasteriser.
bool gpu_render_node_available(const std::filesystem::path& dri_folder = "/dev/dri");

}  // namespace tessal::shell
