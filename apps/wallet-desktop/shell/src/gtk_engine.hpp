// The GTK backend's extras that only the test variant of the program uses.
#pragma once

#include <string_view>

#include "engine.hpp"
#include "gtk_compat.hpp"

namespace tessal::shell::gtk {

// The window and web view of `label`, or null.
[[nodiscard]] GtkWindow* window_of(Engine& engine, std::string_view label);
[[nodiscard]] WebKitWebView* web_view_of(Engine& engine, std::string_view label);

}  // namespace tessal::shell::gtk
