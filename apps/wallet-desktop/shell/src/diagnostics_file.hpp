// Start-up and panic diagnostics: one new one-line file per event, in the
// first place that takes it. The program keeps no running log.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessal/core/expected.hpp"

namespace tessal::shell {

__extension__ typedef unsigned __int128 Nanoseconds128;

// Where diagnostics may go, as read from the process's environment.
struct DiagnosticsPlaces {
  std::optional<std::string> local_app_data;  // LOCALAPPDATA, when set
  std::filesystem::path temporary_folder;     // $TMPDIR, else /tmp
  std::optional<std::filesystem::path> executable;
};

[[nodiscard]] DiagnosticsPlaces current_diagnostics_places();

// The candidate files in order, a candidate equal to the one before it left out.
[[nodiscard]] std::vector<std::filesystem::path> diagnostics_candidates(const DiagnosticsPlaces& places);

// Appends the first `count` characters of `text`, each line feed and carriage
// return written as one blank.
void flatten_line_breaks(std::string_view text, std::size_t count, std::string& out);

// The path of the file written, or the Russian text saying why none was.
using DiagnosticsResult = Expected<std::filesystem::path, std::string>;

[[nodiscard]] DiagnosticsResult write_diagnostics(std::string_view text);

// The same with the places, the clock reading N0 and the process id given.
[[nodiscard]] DiagnosticsResult write_diagnostics_at(std::string_view text, const DiagnosticsPlaces& places,
                                                     Nanoseconds128 first_clock_reading, unsigned long process_id);

[[nodiscard]] std::string decimal_text(Nanoseconds128 value);

inline constexpr std::size_t kDiagnosticsCharacterLimit = 4096;
inline constexpr std::string_view kDiagnosticsFailurePrefix = "не удалось записать диагностику: ";

}  // namespace tessal::shell
