// Runs the real program for tests: an Xvfb display and a D-Bus session bus
// of their own, child processes with a bounded wait, and window lookups.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessal::shell::testing {

using Environment = std::map<std::string, std::string>;

struct Child {
  pid_t pid = -1;
  std::filesystem::path output;  // standard output and error
};

// Starts `program` with exactly `environment`; its output goes to `output`.
[[nodiscard]] Child spawn(const std::vector<std::string>& command, const Environment& environment,
                          const std::filesystem::path& output);

// The exit code, 128 + the signal for a killed child, or nothing on time-out.
[[nodiscard]] std::optional<int> wait_for_exit(const Child& child, std::chrono::milliseconds limit);

void kill_and_reap(Child& child, int signal_number);

[[nodiscard]] std::string read_text(const std::filesystem::path& path);

// Runs `command` to its end within `limit`; its output, or nothing when it
// failed or did not end.
[[nodiscard]] std::optional<std::string> run_for_output(const std::vector<std::string>& command,
                                                        const Environment& environment,
                                                        const std::filesystem::path& output,
                                                        std::chrono::milliseconds limit);

// Xvfb on a free display number, and a session bus; both end with the object.
// With a window manager (openbox), windows can be minimised.
class HeadlessSession {
 public:
  explicit HeadlessSession(bool with_window_manager = false);
  ~HeadlessSession();
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  [[nodiscard]] bool ready() const { return !display_.empty() && !bus_address_.empty(); }
  [[nodiscard]] const std::string& display() const { return display_; }
  [[nodiscard]] const std::string& bus_address() const { return bus_address_; }

  // How many top-level windows are titled `title` on the display.
  [[nodiscard]] int count_windows(const std::string& title) const;
  // Waits until at least one window has that title.
  [[nodiscard]] bool wait_for_window(const std::string& title, std::chrono::milliseconds limit) const;
  // The X window ids (decimal) of the windows titled `title`, mapped or not.
  [[nodiscard]] std::vector<std::string> windows_titled(const std::string& title) const;
  // xprop's answer for `properties` of window `id`.
  [[nodiscard]] std::string window_properties(const std::string& id, const std::vector<std::string>& properties) const;
  // "IsViewable", "IsUnMapped" or "IsUnviewable" (xwininfo), empty when unknown.
  [[nodiscard]] std::string map_state(const std::string& id) const;
  // Asks the window manager to minimise window `id` (xdotool).
  [[nodiscard]] bool minimise(const std::string& id) const;

 private:
  std::filesystem::path folder_;
  Child server_;
  Child bus_;
  Child window_manager_;
  std::string display_;
  std::string bus_address_;
};

}  // namespace tessal::shell::testing
