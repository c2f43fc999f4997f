// The test variant's side of program_variant.hpp. Never shipped. A test sets
// these through the environment:
//   TESSAL_TEST_AUTOMATION=1          a WebDriver client (WebKitWebDriver) may drive the window's
//                                     web view; its "close window" closes the program's window
//   TESSAL_TEST_FATAL_RECORD=<file>   fatal boxes close themselves after 300 ms; their text is
//                                     appended to <file> (one record per box, ended by a form feed)
//   TESSAL_TEST_CONTEXT_THREAD=refuse the context thread cannot be started (EAGAIN)
//   TESSAL_TEST_CONTEXT_THREAD=panic  building the application context panics
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "program_variant.hpp"
#include "tessal/system/fault.hpp"

namespace tessal::shell::variant {
namespace {

constexpr guint kFatalBoxDismissMilliseconds = 300;

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A WebDriver session asks for a browsing context: it gets the window's own
// web view, already showing the page (the session drives what is there).
WebKitWebView* hand_over_web_view(WebKitAutomationSession*, gpointer view) { return WEBKIT_WEB_VIEW(view); }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  g_signal_connect_object(session, "create-web-view", G_CALLBACK(hand_over_web_view), view, GConnectFlags{});
}

// The page's close request, which only an automation session can make here,
// closes the window as the title bar's close button would.
void on_close_requested(WebKitWebView* view, gpointer) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (GTK_IS_WINDOW(top)) gtk_window_close(GTK_WINDOW(top));
}

struct Dismissal {
  GtkWidget* dialog;
  guint timer = 0;
};

gboolean dismiss_box(gpointer data) {
  auto* dismissal = static_cast<Dismissal*>(data);
  dismissal->timer = 0;
  gtk_dialog_response(GTK_DIALOG(dismissal->dialog), GTK_RESPONSE_OK);
  return G_SOURCE_REMOVE;
}

void forget_box(GtkWidget*, gpointer data) {
  auto* dismissal = static_cast<Dismissal*>(data);
  if (dismissal->timer != 0) g_source_remove(dismissal->timer);
  delete dismissal;
}

}  // namespace

int start_context_thread(pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*), void* data) {
  if (environment("TESSAL_TEST_CONTEXT_THREAD") == "refuse") return EAGAIN;
  return pthread_create(thread, attributes, body, data);
}

AppContext build_context(const EmbeddedAssetSet& assets) {
  if (environment("TESSAL_TEST_CONTEXT_THREAD") == "panic") system::panic("the test asked the context to fail");
  return build_app_context(assets);
}

WebKitWebView* new_web_view(WebKitWebContext* context, WebKitUserContentManager* content, WebKitSettings* settings) {
  const bool automation = environment("TESSAL_TEST_AUTOMATION") == "1";
  if (automation) webkit_web_context_set_automation_allowed(context, TRUE);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, "settings", settings, "is-controlled-by-automation",
                                            automation ? TRUE : FALSE, nullptr));
  if (automation) {
    g_signal_connect_object(context, "automation-started", G_CALLBACK(on_automation_started), view, GConnectFlags{});
    g_signal_connect(view, "close", G_CALLBACK(on_close_requested), nullptr);
  }
  return view;
}

void fatal_box_opening(GtkWidget* dialog, const std::string& message) {
  const std::string record = environment("TESSAL_TEST_FATAL_RECORD");
  if (record.empty()) return;
  std::ofstream(record, std::ios::app) << message << '\f';
  auto* dismissal = new Dismissal{dialog};
  dismissal->timer = g_timeout_add(kFatalBoxDismissMilliseconds, dismiss_box, dismissal);
  g_signal_connect(dialog, "destroy", G_CALLBACK(forget_box), dismissal);
}

}  // namespace tessal::shell::variant
