// Inside the GTK backend: one record per window, and the pieces that the
// engine's files share.
#pragma once

#include <memory>
#include <string>

#include "engine.hpp"
#include "gtk_compat.hpp"

namespace tessal::shell::gtk {

struct PointerPress {
  bool seen = false;
  guint button = 0;
  gint root_x = 0;
  gint root_y = 0;
  guint32 time = 0;
};

struct WindowRecord {
  std::string label;
  config::WindowConfig config;
  GtkWindow* window = nullptr;
  WebKitWebView* web_view = nullptr;
  PointerPress last_press;
};

// Builds the web view of a window: its own web context over the data folder,
// the application scheme, the bridge and the injected scripts.
[[nodiscard]] WebKitWebView* create_web_view(WindowRecord& record, const WindowSpec& spec,
                                             const EngineServices& services);

void show_file_dialog(WindowRecord& record, FileDialogRequest request, ReplySink reply);
void show_message_dialog(WindowRecord* record, MessageDialogRequest request, ReplySink reply);

}  // namespace tessal::shell::gtk
