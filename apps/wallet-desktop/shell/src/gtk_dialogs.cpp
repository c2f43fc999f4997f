// The native dialogs the page may ask for: open and save (GtkFileChooserNative,
// shown without blocking the loop) and a message box.
#include <nlohmann/json.hpp>

#include "gtk_engine_parts.hpp"
#include "tessal/system/fault.hpp"

namespace tessal::shell::gtk {
namespace {

using nlohmann::json;

// Lives on the heap from show_file_dialog until the response handler, which carries it through the
// signal's user data and then deletes it.
struct FileDialogState {
  FileDialogRequest request;
  ReplySink reply;
};

// Serialises the value as a successful reply. Message dialogs answer with the strings Ok or
// Cancel; file dialogs answer with null, a path or an array of paths.
CommandReply success(const json& value) { return {CommandReply::Outcome::Success, value.dump()}; }

void answer_file_dialog(GtkNativeDialog* dialog, gint response, FileDialogState& state);

// Adopting the raw pointer frees the state when this handler returns, even if answering throws.
// The dialog's own reference, held since gtk_file_chooser_native_new, is dropped last.
void on_file_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<FileDialogState> state(static_cast<FileDialogState*>(data));
  try {
    answer_file_dialog(dialog, response, *state);
  } catch (...) {
    // Nothing may unwind into GTK; the call is still answered.
    system::report_escaped_exception(std::current_exception());
    state->reply(error_reply("the dialog could not be read"));
  }
  g_object_unref(dialog);
}

void answer_file_dialog(GtkNativeDialog* dialog, gint response, FileDialogState& state) {
  // Stays null for a cancelled or closed dialog, and for a single pick that yields no filename.
  json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    if (state.request.multiple) {
      answer = json::array();
      // The list and its strings are newly allocated, so each name is copied into the JSON array
      // before the whole list is freed.
      GSList* names = gtk_file_chooser_get_filenames(chooser);
      for (GSList* item = names; item != nullptr; item = item->next) {
        answer.push_back(static_cast<const char*>(item->data));
      }
      g_slist_free_full(names, g_free);
    } else if (char* name = gtk_file_chooser_get_filename(chooser)) {
      answer = name;
      g_free(name);
    }
  }
  // Paths are bytes here; text that is not UTF-8 is shown with U+FFFD.
  state.reply(success(json::parse(answer.dump(-1, ' ', false, json::error_handler_t::replace))));
}

// Two examples: Save with /home/u/w.json sets the folder /home/u and the name w.json, while Save
// with a bare w.json sets only the name. For Open, an absolute existing file is preselected, an
// absolute missing one opens its folder, and a relative one is ignored. An existing directory
// becomes the current folder for either kind.
void apply_default_path(GtkFileChooser* chooser, const FileDialogRequest& request) {
  if (!request.default_path || request.default_path->empty()) return;
  const std::string& path = *request.default_path;
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  char* folder = g_path_get_dirname(path.c_str());
  char* name = g_path_get_basename(path.c_str());
  if (request.kind == FileDialogRequest::Kind::Save) {
    if (g_path_is_absolute(path.c_str())) gtk_file_chooser_set_current_folder(chooser, folder);
    gtk_file_chooser_set_current_name(chooser, name);
  } else if (g_path_is_absolute(path.c_str())) {
    if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
      gtk_file_chooser_set_filename(chooser, path.c_str());
    } else {
      gtk_file_chooser_set_current_folder(chooser, folder);
    }
  }
  g_free(folder);
  g_free(name);
}

// Destroys the dialog before answering, and the heap sink is freed when this returns. An exception
// from the sink is reported here, so it never reaches GTK.
void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<ReplySink> reply(static_cast<ReplySink*>(data));
  gtk_widget_destroy(GTK_WIDGET(dialog));
  try {
    (*reply)(success(response == GTK_RESPONSE_OK ? "Ok" : "Cancel"));
  } catch (...) {
    system::report_escaped_exception(std::current_exception());
  }
}

}  // namespace

// Save outranks directory when the action is picked. Filters and the default path are set before
// showing, and then the request and the sink move into heap state for the response handler. The
// call returns at once, and the answer comes later.
void show_file_dialog(WindowRecord& record, FileDialogRequest request, ReplySink reply) {
  const bool save = request.kind == FileDialogRequest::Kind::Save;
  const GtkFileChooserAction action = save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                          : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* title = request.title ? request.title->c_str() : (save ? "Сохранить файл" : "Открыть файл");
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title, record.window, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_select_multiple(chooser, request.multiple);
  // Only a save dialog asks before overwriting an existing file.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, save);
  for (const auto& filter_spec : request.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, filter_spec.name.c_str());
    for (const auto& extension : filter_spec.extensions) {
      gtk_file_filter_add_pattern(filter, extension_pattern(extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
  apply_default_path(chooser, request);
  auto* state = new FileDialogState{std::move(request), std::move(reply)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_file_dialog_response), state);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void show_message_dialog(WindowRecord* record, MessageDialogRequest request, ReplySink reply) {
  // A null record, meaning no such window, gives a dialog with no parent rather than an error.
  GtkWidget* dialog = gtk_message_dialog_new(record ? record->window : nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                             request.with_cancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                             request.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), request.title ? request.title->c_str() : "Tessal Wallet");
  // This heap copy of the sink is owned and freed by on_message_response.
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), new ReplySink(std::move(reply)));
  gtk_widget_show(dialog);
}

}  // namespace tessal::shell::gtk
