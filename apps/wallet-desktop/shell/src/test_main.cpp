// The test variant of the program: the same start, with hooks a test sets
// through the environment (more in program_variant_test.cpp). Never shipped.
//   TESSAL_TEST_DROP_MAIN_WINDOW=1   the configuration loses its window "main"
//   TESSAL_TEST_PROBE=<file.js>      once the page has loaded, this async function body runs
//                                    in it; its result goes to TESSAL_TEST_REPORT as JSON
//   TESSAL_TEST_SCREENSHOT=<file>    then a PNG of the window
//   TESSAL_TEST_CLOSE=1              then the window closes
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "app_main.hpp"
#include "gtk_engine.hpp"

namespace {

using namespace tessal::shell;

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

struct Probe {
  ShellApp* app = nullptr;
  bool started = false;
};

void close_if_asked(Probe* probe) {
  GtkWindow* window = gtk::window_of(probe->app->engine(), "main");
  if (window && environment("TESSAL_TEST_CLOSE") == "1") gtk_window_close(window);
}

void snapshot_taken(GObject* source, GAsyncResult* result, gpointer data) {
  if (cairo_surface_t* image = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr)) {
    cairo_surface_write_to_png(image, environment("TESSAL_TEST_SCREENSHOT").c_str());
    cairo_surface_destroy(image);
  }
  close_if_asked(static_cast<Probe*>(data));
}

void probe_finished(GObject* source, GAsyncResult* result, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  nlohmann::json report;
  if (value) {
    char* json = jsc_value_to_json(value, 0);
    report["value"] = nlohmann::json::parse(json ? json : "null", nullptr, false);
    g_free(json);
    g_object_unref(value);
  } else {
    report["error"] = error ? error->message : "unknown";
    if (error) g_error_free(error);
  }
  GtkWindow* window = gtk::window_of(probe->app->engine(), "main");
  if (window) {
    report["title"] = gtk_window_get_title(window);
    report["decorated"] = static_cast<bool>(gtk_window_get_decorated(window));
    report["customTitleBar"] = gtk_window_get_titlebar(window) != nullptr;
    GtkAllocation allocation;
    gtk_widget_get_allocation(GTK_WIDGET(gtk::web_view_of(probe->app->engine(), "main")), &allocation);
    report["viewSize"] = {allocation.width, allocation.height};
  }
  std::ofstream(environment("TESSAL_TEST_REPORT")) << report.dump() << "\n";
  if (environment("TESSAL_TEST_SCREENSHOT").empty()) return close_if_asked(probe);
  webkit_web_view_get_snapshot(WEBKIT_WEB_VIEW(source), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                               nullptr, snapshot_taken, probe);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  if (event != WEBKIT_LOAD_FINISHED || probe->started) return;
  probe->started = true;
  std::ifstream file(environment("TESSAL_TEST_PROBE"));
  const std::string body{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  webkit_web_view_call_async_javascript_function(view, body.c_str(), static_cast<gssize>(body.size()), nullptr,
                                                 nullptr, nullptr, nullptr, probe_finished, probe);
}

}  // namespace

int main(int argc, char** argv) {
  static Probe probe;
  StartOptions options;
  if (environment("TESSAL_TEST_DROP_MAIN_WINDOW") == "1") {
    options.adjust_context = [](AppContext& context) { context.configuration.windows.clear(); };
  }
  options.after_setup = [](ShellApp& app) {
    probe.app = &app;
    WebKitWebView* view = gtk::web_view_of(app.engine(), "main");
    if (view && !environment("TESSAL_TEST_PROBE").empty()) {
      g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &probe);
    }
  };
  return run_program(argc, argv, options);
}
