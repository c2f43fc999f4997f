// The program's start: the panic hook, the shell application with its
// facilities, the application context built on its own thread, and the
// event loop on the main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell_app.hpp"

namespace tessal::shell {

// Only the test variant of the program passes anything here.
struct StartOptions {
  std::function<void(AppContext&)> adjust_context;
  std::function<void(ShellApp&)> after_setup;
};

// The set-up hook: builds window "main" from its record with the program's
// own chrome and the web view's data folder. The error is its display text.
[[nodiscard]] Expected<void, std::string> setup_main_window(ShellApp& app);

// A later start of the program asked this one to come forward. The argument
// list and the folder are accepted and ignored.
void focus_existing_instance(ShellApp& app, std::vector<std::string> arguments, std::string working_folder);

// Returns the process's exit code; a fault leaving it ends the process with 101.
[[nodiscard]] int app_main(const std::vector<std::string>& arguments, const StartOptions& options = {});

// main's body: the main thread marked, app_main, and faults turned into 101.
[[nodiscard]] int run_program(int argc, char** argv, const StartOptions& options = {});

}  // namespace tessal::shell
