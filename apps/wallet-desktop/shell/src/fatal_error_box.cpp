/*
 * Builds the fatal message once and shows it as a modal GTK error dialog on the main thread. On
 * that thread it runs directly; from any other thread it is handed to the main loop and the caller
 * waits. If GTK cannot be brought up, or the hand-over fails, the same text goes to standard
 * error, prefixed with the caption.
 */
#include "fatal_error_box.hpp"

#include <gtk/gtk.h>

#include <cstdio>

#include "main_thread.hpp"
#include "program_variant.hpp"

namespace tessal::shell {
namespace {

void write_to_standard_error(const std::string& message) {
  const std::string text = std::string(kFatalBoxCaption) + ": " + message + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// On the main thread: a modal message box with no owner window.
void present(const std::string& message) {
  // GTK may not be initialised when the failure comes early, so initialisation is tried here;
  // without a display the text goes to standard error instead.
  if (gdk_display_get_default() == nullptr && !gtk_init_check(nullptr, nullptr)) {
    write_to_standard_error(message);
    return;
  }
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(kFatalBoxCaption).c_str());
  variant::fatal_box_opening(dialog, message);
  gtk_dialog_run(GTK_DIALOG(dialog));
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

}  // namespace tessal::shell
