// wallet-commands-bench: the headless command runner of wallet-commands for
// the page's browser test bench, with one difference: the status check asks
// a stub node on 127.0.0.1 at the port given as --explorer-port=N instead of
// the product's port 8787. Every other command is the real one. A test
// program only; the shipped program has no such option.
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

#include "probe_explorer.hpp"
#include "tessal/commands/command_jobs.hpp"
#include "tessal/commands/command_lines.hpp"
#include "tessal/commands/task_runtime.hpp"

namespace {

constexpr std::string_view kPortOption = "--explorer-port=";

// A port of 1 to 65535 in plain decimal digits, else 0.
std::uint16_t parse_port(std::string_view text) {
  if (text.empty() || text.size() > 5) return 0;
  unsigned long value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return 0;
    value = value * 10 + static_cast<unsigned long>(digit - '0');
  }
  return value >= 1 && value <= 65535 ? static_cast<std::uint16_t>(value) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view argument = argc == 2 ? argv[1] : "";
  const std::uint16_t port =
      argument.starts_with(kPortOption) ? parse_port(argument.substr(kPortOption.size())) : std::uint16_t{0};
  if (port == 0) {
    std::fprintf(stderr, "usage: wallet-commands-bench --explorer-port=<1..65535>\n");
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  auto jobs = std::make_shared<tessal::commands::CommandJobs>();
  const tessal::node::ExplorerEndpoint stub{{127, 0, 0, 1}, port};
  jobs->local_node_status = [stub] { return tessal::node::probe_explorer_at(stub); };
  const auto state = std::make_shared<const tessal::commands::ManagedState>();
  tessal::commands::run_command_lines(
      STDIN_FILENO,
      [](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
      },
      tessal::commands::CommandServices{tessal::commands::global_task_runtime(), std::move(jobs)}, state);
  return 0;
}
