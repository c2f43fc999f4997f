// The test variant of the program: the same start, with hooks a test sets
// through the environment (more in program_variant_test.cpp). Never shipped.
//   TESSAL_TEST_DROP_MAIN_WINDOW=1   the configuration loses its window "main"
//   TESSAL_TEST_PROBE=<file.js>      once the page has loaded, this async function body runs
//                                    in it; its result goes to TESSAL_TEST_REPORT as JSON
//   TESSAL_TEST_SCREENSHOT=<file>    then a PNG of the window
//   TESSAL_TEST_CLOSE=1              then the window closes
//   TESSAL_TEST_HIDE_WINDOW=1        the window is hidden as soon as it is built
//   TESSAL_TEST_PANIC_WHILE_CLOSING=1
//                                    a command job panics; while its fatal box waits for the
//                                    main loop, the window is destroyed and the loop ends
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "app_main.hpp"
#include "gtk_engine.hpp"
#include "tessal/commands/task_runtime.hpp"
#include "tessal/system/fault.hpp"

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

// The job's thread runs the panic hook, which writes its diagnostics file and
// queues the fatal box for the main thread; the main thread is held here
// meanwhile, then destroys the window, which ends the loop before the box's
// turn comes.
void panic_in_a_job_while_closing(ShellApp& app) {
  struct Started {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
  };
  auto started = std::make_shared<Started>();
  tessal::commands::TaskRuntime& runtime = tessal::commands::global_task_runtime();
  runtime.spawn([](tessal::commands::TaskRuntime& tasks, std::shared_ptr<Started> signal) -> asio::awaitable<void> {
    auto job = [signal] {
      {
        std::lock_guard lock(signal->mutex);
        signal->started = true;
      }
      signal->changed.notify_all();
      tessal::system::panic("a command job panicked while the window closed");
      return 0;
    };
    (void)co_await tasks.run_blocking(std::move(job));  // a named job: no temporary inside co_await
  }(runtime, started));
  {
    std::unique_lock lock(started->mutex);
    started->changed.wait_for(lock, std::chrono::seconds(30), [&] { return started->started; });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  if (GtkWindow* window = gtk::window_of(app.engine(), "main")) gtk_widget_destroy(GTK_WIDGET(window));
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
    GtkWindow* window = gtk::window_of(app.engine(), "main");
    if (window && environment("TESSAL_TEST_HIDE_WINDOW") == "1") gtk_widget_hide(GTK_WIDGET(window));
    if (environment("TESSAL_TEST_PANIC_WHILE_CLOSING") == "1") panic_in_a_job_while_closing(app);
  };
  return run_program(argc, argv, options);
}
