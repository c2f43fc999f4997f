#include "app_main.hpp"

#include <glib.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "diagnostics_file.hpp"
#include "fatal_error_box.hpp"
#include "main_thread.hpp"
#include "panic_hook.hpp"
#include "program_variant.hpp"
#include "private_folders.hpp"
#include "tessal/commands/command_router.hpp"
#include "tessal/commands/paths.hpp"
#include "tessal/system/fault.hpp"
#include "tessal/system/folders.hpp"
#include "tessal/system/token_diagnostics.hpp"

namespace tessal::shell {
namespace {

constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

struct ContextThread {
  std::optional<AppContext> context;
  std::atomic<bool> finished{false};
  bool panicked = false;
};

void* build_context_on_thread(void* data) {
  auto* work = static_cast<ContextThread*>(data);
  try {
    work->context = variant::build_context(front_end_assets());
  } catch (...) {
    system::report_escaped_exception(std::current_exception());
    work->panicked = true;
  }
  work->finished.store(true);
  g_main_context_wakeup(nullptr);
  return nullptr;
}

// Runs `build_app_context` on a thread with an 8 MiB stack and waits for it,
// meanwhile running the main context so that a fatal box raised on that
// thread can be shown here.
AppContext build_context_on_its_thread() {
  ContextThread work;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextThreadStack);
  pthread_t thread;
  const int error = variant::start_context_thread(&thread, &attributes, build_context_on_thread, &work);
  pthread_attr_destroy(&attributes);
  if (error != 0) system::panic("unable to create thread with 8MiB stack: " + system::os_error_text(error));
  pthread_setname_np(thread, "app-context");
  {
    MainContextServiced serviced;
    while (!work.finished.load()) g_main_context_iteration(nullptr, TRUE);
  }
  pthread_join(thread, nullptr);
  if (work.panicked || !work.context) {
    std::fputs("tessal-wallet: the generated application context panicked while it was created\n", stderr);
    std::fflush(stderr);
    std::_Exit(101);
  }
  return std::move(*work.context);
}

// Takes the installed hook and installs the panic hook over it, with the real
// diagnostics writer and fatal error box.
void install_panic_hook() {
  system::FaultHook previous = system::take_fault_hook();
  system::set_fault_hook(make_panic_hook(
      std::move(previous),
      {[](std::string_view text) { return write_diagnostics(text); },
       [](const DiagnosticsResult& result, std::string_view reason) { show_fatal_error(result, reason); }}));
}

std::string current_folder() {
  char* folder = g_get_current_dir();
  std::string text = folder ? folder : "";
  g_free(folder);
  return text;
}

}  // namespace

Expected<void, std::string> setup_main_window(ShellApp& app) {
  const config::WindowConfig* record = config::find_window(app.context().configuration, config::kMainWindowLabel);
  if (!record) return fail(std::string("Missing main window configuration"));
  WindowSpec spec{*record, {}};
  spec.window.decorations = false;  // the page draws its own title bar
  spec.window.shadow = true;
  auto folder = commands::local_low_data_directory();
  if (!folder) return fail(std::move(folder.error()));
  spec.web_data_folder = *folder / "EBWebView";
  // Made private before the web engine writes into it; so is the
  // application's data folder. A failure here is left to the web engine and
  // to the commands, which report their own.
  (void)make_private_folder(spec.web_data_folder);
  if (const auto data_folder = system::application_data_directory()) (void)make_private_folder(*data_folder);
  return app.engine().create_window(spec);
}

void focus_existing_instance(ShellApp& app, std::vector<std::string>, std::string) {
  if (app.engine().has_window(config::kMainWindowLabel)) app.engine().focus_window(config::kMainWindowLabel);
}

int app_main(const std::vector<std::string>& arguments, const StartOptions& options) {
  install_panic_hook();
  ShellBuilder builder;
  builder.single_instance(focus_existing_instance)
      .dialogs(std::string(find_blob(page_scripts(), "dialog.js")))
      .setup(setup_main_window)
      .manage(std::make_shared<commands::ManagedState>())
      .command_handler([](commands::CommandCall call) { return commands::command_router(std::move(call)); });

  AppContext context = build_context_on_its_thread();
  if (options.adjust_context) options.adjust_context(context);

  auto built = builder.build(std::move(context), make_gtk_engine(), ForwardedStart{arguments, current_folder()});
  if (!built) {
    const DiagnosticsResult written = write_diagnostics(built.error());
    show_fatal_error(written, built.error());
    // A start that failed must not report success.
    return 1;
  }
  if (!built->app) return 0;  // a second start: the first instance comes forward
  built->app->run(options.after_setup);
  return 0;
}

int run_program(int argc, char** argv, const StartOptions& options) {
  // Before any thread exists: whatever is made from here on carries no
  // group or other bits.
  keep_new_files_private();
  mark_main_thread();
  try {
    return app_main(std::vector<std::string>(argv, argv + argc), options);
  } catch (...) {
    system::report_escaped_exception(std::current_exception());
    return 101;
  }
}

}  // namespace tessal::shell
