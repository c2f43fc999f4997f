#include "fatal_error_box.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <fstream>
#include <mutex>

#include "main_thread.hpp"

namespace tessal::shell {
namespace {

std::mutex hooks_mutex;
std::optional<FatalBoxTestHooks> test_hooks;

void write_to_standard_error(const std::string& message) {
  const std::string text = std::string(kFatalBoxCaption) + ": " + message + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

struct PendingDismissal {
  GtkWidget* dialog = nullptr;
  guint timer = 0;
};

gboolean dismiss_box(gpointer data) {
  auto* pending = static_cast<PendingDismissal*>(data);
  pending->timer = 0;
  gtk_dialog_response(GTK_DIALOG(pending->dialog), GTK_RESPONSE_OK);
  return G_SOURCE_REMOVE;
}

// On the main thread: a modal message box with no owner window.
void present(const std::string& message) {
  if (gdk_display_get_default() == nullptr && !gtk_init_check(nullptr, nullptr)) {
    write_to_standard_error(message);
    return;
  }
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(kFatalBoxCaption).c_str());
  std::optional<FatalBoxTestHooks> hooks;
  {
    std::lock_guard lock(hooks_mutex);
    hooks = test_hooks;
  }
  PendingDismissal pending{dialog, 0};
  if (hooks) {
    std::ofstream(hooks->record_file, std::ios::app) << message << '\f';
    pending.timer = g_timeout_add(static_cast<guint>(hooks->dismiss_after.count()), dismiss_box, &pending);
  }
  gtk_dialog_run(GTK_DIALOG(dialog));
  if (pending.timer != 0) g_source_remove(pending.timer);
  gtk_widget_destroy(dialog);
}

}  // namespace

void show_fatal_error(const DiagnosticsResult& result, std::string_view reason) {
  const std::string message = fatal_error_message(result, reason);
  if (on_main_thread()) {
    present(message);
  } else if (!run_on_main_thread_and_wait([&message] { present(message); })) {
    write_to_standard_error(message);
  }
}

void set_fatal_box_test_hooks(std::optional<FatalBoxTestHooks> hooks) {
  std::lock_guard lock(hooks_mutex);
  test_hooks = std::move(hooks);
}

}  // namespace tessal::shell
