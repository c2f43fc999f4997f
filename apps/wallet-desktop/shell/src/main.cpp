// Tessal Wallet: the desktop program. It reads no option of its own.
#include "app_main.hpp"
#include "inspector_environment.hpp"

int main(int argc, char** argv) {
  // First, while the process has one thread: the web engine must find no
  // inspector port to open (the test variant's main keeps them for WebDriver).
  tessal::shell::clear_inspector_environment();
  return tessal::shell::run_program(argc, argv);
}
