// The fatal error box: a modal message naming the reason and where the
// diagnostics went. Shown on the main loop; a worker thread waits until it
// is dismissed. Standard error takes its place when there is no display.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "fatal_error_text.hpp"

namespace tessal::shell {


void show_fatal_error(const DiagnosticsResult& result, std::string_view reason);

// Test builds only: the box closes itself after `dismiss_after`, and its text
// is appended to `record_file` (one record per box, ended by a form feed).
struct FatalBoxTestHooks {
  std::chrono::milliseconds dismiss_after{0};
  std::filesystem::path record_file;
};
void set_fatal_box_test_hooks(std::optional<FatalBoxTestHooks> hooks);

}  // namespace tessal::shell
