/*
 * Writes one line of failure text into a new file and returns that file's path, or, when no place
 * takes it, a text listing why each place failed. The places come from the environment in a fixed
 * order. Each place gets up to four file names built from the clock reading, the place's index,
 * the process id and an attempt number. Files are only ever created, never reused, so a name that
 * already exists moves on to the next attempt number, while any other error moves on to the next
 * place.
 */
#include "diagnostics_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "tessal/system/folders.hpp"
#include "tessal/system/token_diagnostics.hpp"
#include "utf8_text.hpp"

namespace tessal::shell {
namespace {

constexpr std::string_view kFileName = "tessal-wallet-startup.log";
constexpr std::string_view kDefaultStem = "tessal-wallet-startup";
// Only an existing file leads to the next attempt number, so this limits how many existing names
// one place may skip.
constexpr int kAttemptsPerCandidate = 4;

// Folds only A-Z, so "LOCAL" matches "local" but letters outside ASCII are compared byte by byte.
bool equals_ignoring_ascii_case(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(left[i]) != lower(right[i])) return false;
  }
  return true;
}

// Example: "/data/Local/" loses its trailing separator and becomes
// "/data/LocalLow/Tessal/Wallet/startup.log". A bare "Local" has no parent, so it is kept as it
// is. Without LOCALAPPDATA this gives the same path as the second candidate, which is then dropped
// as a repeat.
std::filesystem::path first_candidate(const DiagnosticsPlaces& places) {
  if (!places.local_app_data) return places.temporary_folder / kFileName;
  std::filesystem::path base(*places.local_app_data);
  // "…/Local/" names the same folder as "…/Local".
  while (base.has_relative_path() && base.filename().empty()) base = base.parent_path();
  if (base.has_relative_path() && base.has_parent_path() &&
      equals_ignoring_ascii_case(base.filename().native(), "local")) {
    base = base.parent_path() / "LocalLow";
  }
  return base / "Tessal" / "Wallet" / "startup.log";
}

struct WriteFailure {
  bool already_exists = false;
  std::string text;
};

// Creates the parent folders as private ones, then the file with O_EXCL, so it never overwrites,
// and O_NOFOLLOW, mode 0600. Retries on EINTR and short writes, and treats a zero-byte write as
// EIO. Each failure is reported with its OS error text and whether the file already existed.
Expected<void, WriteFailure> create_and_write(const std::filesystem::path& path, std::string_view line) {
  const auto failure = [](int error) { return fail(WriteFailure{error == EEXIST, system::os_error_text(error)}); };
  // A bare file name has an empty parent, which stands for the current folder.
  if (auto error = system::create_private_directories(path.parent_path().empty() ? "." : path.parent_path())) {
    return fail(WriteFailure{false, std::move(*error)});
  }
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor < 0) return failure(errno);
  while (!line.empty()) {
    const ssize_t written = ::write(descriptor, line.data(), line.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : EIO;
      ::close(descriptor);
      return failure(error);
    }
    line.remove_prefix(static_cast<std::size_t>(written));
  }
  // fsync comes before close, so a failed flush is reported as a failure and the next name or
  // place is tried.
  if (::fsync(descriptor) != 0) {
    const int error = errno;
    ::close(descriptor);
    return failure(error);
  }
  if (::close(descriptor) != 0) return failure(errno);
  return {};
}

// A clock set before the epoch is clamped to 0.
unsigned long long unix_seconds_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return since.count() < 0 ? 0 : static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

}  // namespace

// LOCALAPPDATA counts even when it is empty. An empty or unset TMPDIR falls back to /tmp. The
// executable is left unset when /proc/self/exe cannot be read.
DiagnosticsPlaces current_diagnostics_places() {
  DiagnosticsPlaces places;
  if (const char* local = std::getenv("LOCALAPPDATA")) places.local_app_data = std::string(local);
  const char* temporary = std::getenv("TMPDIR");
  places.temporary_folder = (temporary && temporary[0] != '\0') ? temporary : "/tmp";
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && executable.has_parent_path()) places.executable = std::move(executable);
  return places;
}

// Only neighbouring duplicates are removed, so equal paths that are not next to each other both
// stay.
std::vector<std::filesystem::path> diagnostics_candidates(const DiagnosticsPlaces& places) {
  std::vector<std::filesystem::path> listed = {first_candidate(places), places.temporary_folder / kFileName};
  if (places.executable && places.executable->has_parent_path()) {
    listed.push_back(places.executable->parent_path() / kFileName);
  }
  std::vector<std::filesystem::path> candidates;
  for (auto& candidate : listed) {
    if (candidates.empty() || candidates.back() != candidate) candidates.push_back(std::move(candidate));
  }
  return candidates;
}

// Each line feed and each carriage return becomes its own blank, so "a\r\nb" becomes "a  b" with
// two blanks.
void flatten_line_breaks(std::string_view text, std::size_t count, std::string& out) {
  append_characters(text, count, out, [](std::string_view character, std::string& to) {
    if (character == "\n" || character == "\r") {
      to += ' ';
    } else {
      to += character;
    }
  });
}

// Puts each digit in front of the ones already written, so 305 gives "5", then "05", then "305".
// The do-while makes 0 give "0".
std::string decimal_text(Nanoseconds128 value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  return digits;
}

// Example: candidate "/tmp/tessal-wallet-startup.log" at index 1, with reading 1000, pid 42 and
// attempt 0, gives "/tmp/tessal-wallet-startup-1001-42-0.log".
DiagnosticsResult write_diagnostics_at(std::string_view text, const DiagnosticsPlaces& places,
                                       Nanoseconds128 first_clock_reading, unsigned long process_id) {
  const auto candidates = diagnostics_candidates(places);
  std::vector<std::string> records;
  for (std::size_t index = 0; index < candidates.size(); ++index) {
    const auto& candidate = candidates[index];
    const std::filesystem::path folder = candidate.has_parent_path() ? candidate.parent_path() : ".";
    const std::string stem = candidate.has_stem() ? candidate.stem().native() : std::string(kDefaultStem);
    for (int attempt = 0; attempt < kAttemptsPerCandidate; ++attempt) {
      const std::filesystem::path path = folder / (stem + "-" + decimal_text(first_clock_reading + index) + "-" +
                                                   std::to_string(process_id) + "-" + std::to_string(attempt) + ".log");
      // The line is built afresh on each attempt, so its seconds stamp is current.
      std::string line = std::to_string(unix_seconds_now()) + " Tessal Wallet failure: ";
      flatten_line_breaks(text, kDiagnosticsCharacterLimit, line);
      line += '\n';
      auto written = create_and_write(path, line);
      if (written) return path;
      // When all four names already exist, nothing is recorded for that place.
      if (written.error().already_exists) continue;
      records.push_back(path.native() + " (" + written.error().text + ")");
      break;
    }
  }
  std::string joined(kDiagnosticsFailurePrefix);
  // With no records, the result is the prefix alone.
  for (std::size_t i = 0; i < records.size(); ++i) joined += (i ? "; " : "") + records[i];
  return fail(std::move(joined));
}

DiagnosticsResult write_diagnostics(std::string_view text) {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  const Nanoseconds128 first = nanoseconds < 0 ? 0 : static_cast<Nanoseconds128>(nanoseconds);
  return write_diagnostics_at(text, current_diagnostics_places(), first, static_cast<unsigned long>(::getpid()));
}

}  // namespace tessal::shell
