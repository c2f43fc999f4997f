// Small files compiled into the program as they are: the page-side scripts
// and the window icon images.
#pragma once

#include <span>
#include <string_view>

namespace tessal::shell {

struct EmbeddedBlob {
  std::string_view name;
  std::string_view bytes;
};

// "bridge.js" and "dialog.js", injected into the page at document start.
[[nodiscard]] std::span<const EmbeddedBlob> page_scripts();

// The program's icon as PNG images of 16, 24, 32, 48, 64 and 256 pixels.
[[nodiscard]] std::span<const EmbeddedBlob> window_icon_images();

// The blob called `name`, or an empty view.
[[nodiscard]] std::string_view find_blob(std::span<const EmbeddedBlob> blobs, std::string_view name);

}  // namespace tessal::shell
