// wallet-commands: the wallet's command set driven from standard input, for
// the tests and the browser test bench. One JSON object per input line,
// {"id": …, "command": name, "args": {…}}; one JSON line per reply on standard
// output, in the order the replies come. Ends once standard input is closed
// and every call has replied.
#include <csignal>
#include <cstdio>
#include <memory>

#include <unistd.h>

#include "tessal/commands/command_lines.hpp"

int main() {
  // A reader that went away makes the writes fail; the runner still ends
  // when its input does.
  std::signal(SIGPIPE, SIG_IGN);
  const auto state = std::make_shared<const tessal::commands::ManagedState>();
  tessal::commands::run_command_lines(
      STDIN_FILENO,
      [](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
      },
      tessal::commands::default_command_services(), state);
  return 0;
}
