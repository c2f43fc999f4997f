/*
 * Starts and stops child processes for the tests, runs a private X display (Xvfb) with a D-Bus
 * session bus and an optional openbox window manager, and queries windows through the X
 * command-line tools. Each child gets its own process group, and its standard output and error go
 * to a file, so kill_and_reap can signal the whole group and callers read results back with
 * read_text. run_for_output chains spawn, wait_for_exit and read_text, and every window query of
 * HeadlessSession writes into the session's temporary folder. The window queries only mean
 * something once ready() is true.
 */
#include "program_harness.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

namespace tessal::shell::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Reads one line from `fd` within `limit`.
std::string read_line(int fd, std::chrono::milliseconds limit) {
  // Builds the line one byte at a time, so nothing after the newline is taken from the pipe; on
  // time-out or end of file it returns whatever came before.
  std::string line;
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    pollfd entry{fd, POLLIN, 0};
    // Waits at most 100 ms per poll, so the deadline is checked again at least that often.
    if (::poll(&entry, 1, 100) <= 0) continue;
    char c = 0;
    if (::read(fd, &c, 1) != 1) break;
    if (c == '\n') return line;
    line += c;
  }
  return line;
}

// Unlike spawn, this keeps the runner's environment and searches PATH (execvp), so bare names such
// as "Xvfb" work.
Child spawn_with_pipe(const std::vector<std::string>& command, int pipe_write, const std::filesystem::path& output) {
  Child child;
  child.output = output;
  child.pid = ::fork();
  // The pipe's write end was not opened with O_CLOEXEC, so it stays open across exec and the
  // server can write its answer to the descriptor number given on its command line.
  if (child.pid == 0) {
    const int log = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(log, 1);
    ::dup2(log, 2);
    ::setpgid(0, 0);
    std::vector<char*> arguments;
    for (const auto& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    (void)pipe_write;
    ::execvp(arguments[0], arguments.data());
    ::_exit(127);
  }
  return child;
}

}  // namespace

// Uses execve, which does no PATH search, so command[0] must be a full path; the environment is
// exactly `environment`, with nothing inherited.
Child spawn(const std::vector<std::string>& command, const Environment& environment,
            const std::filesystem::path& output) {
  Child child;
  child.output = output;
  std::vector<std::string> entries;
  // The entries are built before fork so that the child only points into strings that already
  // exist.
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
  child.pid = ::fork();
  if (child.pid == 0) {
    const int log = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(log, 1);
    ::dup2(log, 2);
    ::setpgid(0, 0);
    std::vector<char*> arguments;
    for (const auto& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    std::vector<char*> variables;
    for (auto& entry : entries) variables.push_back(entry.data());
    variables.push_back(nullptr);
    ::execve(arguments[0], arguments.data(), variables.data());
    ::_exit(127);
  }
  return child;
}

std::optional<int> wait_for_exit(const Child& child, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    int status = 0;
    // WNOHANG makes this a poll; it returns 0 while the child runs and -1 when the pid is not a
    // child of ours or was already reaped.
    const pid_t done = ::waitpid(child.pid, &status, WNOHANG);
    if (done == child.pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      // A child ended by SIGKILL (9) gives 137, matching the shell's convention.
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    }
    if (done < 0 || Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void kill_and_reap(Child& child, int signal_number) {
  if (child.pid <= 0) return;
  ::kill(-child.pid, signal_number);  // its process group: helpers it started too
  ::kill(child.pid, signal_number);
  if (!wait_for_exit(child, std::chrono::seconds(10))) {
    ::kill(-child.pid, SIGKILL);
    (void)wait_for_exit(child, std::chrono::seconds(10));
  }
  // Marks the child as gone, so a second call, for example from the destructor, does nothing.
  child.pid = -1;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file unchanged; a missing file gives an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<std::string> run_for_output(const std::vector<std::string>& command, const Environment& environment,
                                          const std::filesystem::path& output, std::chrono::milliseconds limit) {
  Child child = spawn(command, environment, output);
  const auto exit_code = wait_for_exit(child, limit);
  // A child that ran past `limit` is killed and reaped so it does not outlive the call.
  if (!exit_code) kill_and_reap(child, SIGKILL);
  // An empty optional also differs from 0, so a time-out gives nullopt just as a non-zero exit
  // code does.
  if (exit_code != 0) return std::nullopt;
  return read_text(output);
}

HeadlessSession::HeadlessSession(bool with_window_manager) {
  // mkdtemp overwrites the XXXXXX in this buffer, which is why it is a writable array.
  char pattern[] = "/tmp/tessal-headless-XXXXXX";
  folder_ = ::mkdtemp(pattern);
  int display_pipe[2];
  if (::pipe(display_pipe) != 0) return;
  // With -displayfd Xvfb picks a free display number itself and writes it to that descriptor once
  // it accepts clients, so no number is guessed and no socket polled.
  server_ = spawn_with_pipe({"Xvfb", "-displayfd", std::to_string(display_pipe[1]), "-screen", "0", "1600x1200x24",
                             "-nolisten", "tcp"},
                            display_pipe[1], folder_ / "xvfb.log");
  ::close(display_pipe[1]);
  const std::string number = read_line(display_pipe[0], std::chrono::seconds(20));
  ::close(display_pipe[0]);
  // Without a number display_ stays empty and ready() is false; the destructor still stops any
  // child already started.
  if (number.empty()) return;
  display_ = ":" + number;

  int bus_pipe[2];
  if (::pipe(bus_pipe) != 0) return;
  bus_ = spawn_with_pipe({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                          "--print-address=" + std::to_string(bus_pipe[1])},
                         bus_pipe[1], folder_ / "bus.log");
  ::close(bus_pipe[1]);
  // An empty address also leaves ready() false.
  bus_address_ = read_line(bus_pipe[0], std::chrono::seconds(20));
  ::close(bus_pipe[0]);

  if (with_window_manager) {
    // A fresh home under the session folder keeps openbox from reading the user's configuration.
    const std::string home = (folder_ / "wm").native();
    window_manager_ = spawn({"/usr/bin/openbox", "--sm-disable"},
                            {{"DISPLAY", display_}, {"HOME", home}, {"XDG_CONFIG_HOME", home}, {"XDG_CACHE_HOME", home},
                             {"PATH", "/usr/bin:/bin"}},
                            folder_ / "openbox.log");
    // Ready once it has announced itself on the root window.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
      // openbox sets _NET_SUPPORTING_WM_CHECK on the root window; xprop prints "window id" only
      // once the property exists.
      const auto root = run_for_output({"/usr/bin/xprop", "-display", display_, "-root", "_NET_SUPPORTING_WM_CHECK"}, {},
                                       folder_ / "wm-check.txt", std::chrono::seconds(10));
      if (root && root->find("window id") != std::string::npos) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Clearing the display makes ready() false when the window manager never announced itself.
    display_.clear();  // not ready
  }
}

HeadlessSession::~HeadlessSession() {
  // Stops the window manager before the display it is a client of, and the server last.
  kill_and_reap(window_manager_, SIGTERM);
  kill_and_reap(bus_, SIGTERM);
  kill_and_reap(server_, SIGTERM);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

int HeadlessSession::count_windows(const std::string& title) const {
  const auto listing = folder_ / "windows.txt";
  Child lister = spawn({"/usr/bin/xwininfo", "-display", display_, "-root", "-tree"}, {}, listing);
  // An exit code other than 0, or a time-out, gives -1, which wait_for_window treats as no window.
  if (wait_for_exit(lister, std::chrono::seconds(10)) != 0) return -1;
  const std::string text = read_text(listing);
  // xwininfo -tree prints each named window as `"name":`, so for "Tessal Wallet" the needle is
  // `"Tessal Wallet":`, which excludes titles that only contain it.
  const std::string needle = "\"" + title + "\":";
  int count = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}

bool HeadlessSession::wait_for_window(const std::string& title, std::chrono::milliseconds limit) const {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    if (count_windows(title) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

}  // namespace tessal::shell::testing

namespace tessal::shell::testing {

std::vector<std::string> HeadlessSession::windows_titled(const std::string& title) const {
  // The anchors make xdotool's regular expression match the whole name rather than any part of it.
  const auto found = run_for_output({"/usr/bin/xdotool", "search", "--name", "^" + title + "$"},
                                    {{"DISPLAY", display_}}, folder_ / "search.txt", std::chrono::seconds(10));
  std::vector<std::string> ids;
  std::size_t at = 0;
  const std::string text = found.value_or("");
  // Splits xdotool's one id per line, dropping empty lines: "123\n456\n" gives {"123", "456"}.
  while (at < text.size()) {
    const auto end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!line.empty()) ids.push_back(line);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return ids;
}

std::string HeadlessSession::window_properties(const std::string& id,
                                               const std::vector<std::string>& properties) const {
  // Whole properties: xprop cuts long ones (an icon list) short by default.
  std::vector<std::string> command = {"/usr/bin/xprop", "-display", display_, "-len", "16000000", "-id", id};
  command.insert(command.end(), properties.begin(), properties.end());
  // A failed or timed-out xprop gives an empty string.
  return run_for_output(command, {}, folder_ / "xprop.txt", std::chrono::seconds(10)).value_or("");
}

std::string HeadlessSession::map_state(const std::string& id) const {
  const std::string text =
      run_for_output({"/usr/bin/xwininfo", "-display", display_, "-id", id}, {}, folder_ / "xwininfo.txt",
                     std::chrono::seconds(10))
          .value_or("");
  const std::string label = "Map State: ";
  const auto at = text.find(label);
  if (at == std::string::npos) return "";
  const auto start = at + label.size();
  // For "Map State: IsViewable\n" this returns "IsViewable"; with no newline the rest of the text
  // is taken.
  return text.substr(start, text.find('\n', start) - start);
}

bool HeadlessSession::minimise(const std::string& id) const {
  Child command = spawn({"/usr/bin/xdotool", "windowminimize", id}, {{"DISPLAY", display_}}, folder_ / "xdotool.txt");
  return wait_for_exit(command, std::chrono::seconds(10)) == 0;
}

}  // namespace tessal::shell::testing
