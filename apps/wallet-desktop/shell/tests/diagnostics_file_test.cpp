/*
 * Checks where a startup failure record is written and what it contains. diagnostics_candidates
 * orders the candidate paths, and write_diagnostics_at tries them in turn. Each attempt uses a
 * name built from a clock value, the process id and an attempt number. When every candidate fails,
 * write_diagnostics_at returns the joined errors instead. The record is one line of a seconds
 * count followed by the flattened text, and flatten_line_breaks does the cutting and repairing for
 * it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "diagnostics_file.hpp"

namespace tessal::shell {
namespace {

namespace fs = std::filesystem;

// A fresh folder made by mkdtemp under the system temporary directory, removed with everything
// inside when the object goes out of scope.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "tessal-diagnostics-XXXXXX").native();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TemporaryFolder() { fs::remove_all(path_); }
  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A local app data path ending in Local, in any case and with or without a trailing slash, is
// replaced by its sibling LocalLow. Any other path, such as /home/a/Locale, is used as it is. The
// temporary folder always follows, and the executable's folder comes last unless it is the
// temporary folder again.
TEST(DiagnosticsCandidates, InOrderWithoutRepeats) {
  const struct {
    std::optional<std::string> local_app_data;
    std::optional<fs::path> executable;
    std::vector<fs::path> expected;
  } cases[] = {
      {"/home/a/AppData/Local", "/opt/t/tessal-wallet",
       {"/home/a/AppData/LocalLow/Tessal/Wallet/startup.log", "/tmp/x/tessal-wallet-startup.log",
        "/opt/t/tessal-wallet-startup.log"}},
      {"/home/a/AppData/LOCAL/", std::nullopt,
       {"/home/a/AppData/LocalLow/Tessal/Wallet/startup.log", "/tmp/x/tessal-wallet-startup.log"}},
      {"/profile", std::nullopt, {"/profile/Tessal/Wallet/startup.log", "/tmp/x/tessal-wallet-startup.log"}},
      {"/home/a/Locale", std::nullopt, {"/home/a/Locale/Tessal/Wallet/startup.log", "/tmp/x/tessal-wallet-startup.log"}},
      {std::nullopt, "/opt/t/tessal-wallet", {"/tmp/x/tessal-wallet-startup.log", "/opt/t/tessal-wallet-startup.log"}},
      {std::nullopt, "/tmp/x/tessal-wallet", {"/tmp/x/tessal-wallet-startup.log"}},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(diagnostics_candidates({row.local_app_data, "/tmp/x", row.executable}), row.expected)
        << row.local_app_data.value_or("(unset)");
  }
}

TEST(DiagnosticsFile, NamesCarryTheClockIndexPidAndAttempt) {
  TemporaryFolder folder;
  // 2^70 + 5 needs more than 64 bits. Its decimal form, checked below, shows that the name carries
  // the full 128-bit value.
  const Nanoseconds128 first = (Nanoseconds128{1} << 70) + 5;  // past 64 bits
  const DiagnosticsPlaces places{std::nullopt, folder.path() / "tmp", folder.path() / "bin" / "tessal-wallet"};
  auto written = write_diagnostics_at("first line\r\nsecond", places, first, 4242);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(*written, folder.path() / "tmp" / ("tessal-wallet-startup-" + decimal_text(first) + "-4242-0.log"));
  EXPECT_EQ(decimal_text(first), "1180591620717411303429");
  const std::string line = read_text(*written);
  const auto blank = line.find(' ');
  // The CR and LF each become a space, hence the two spaces between the lines.
  EXPECT_EQ(line.substr(blank), " Tessal Wallet failure: first line  second\n");
  // The line begins with a seconds count, so the first word must parse as a large number.
  EXPECT_GT(std::stoll(line.substr(0, blank)), 1600000000);
  struct stat status {};
  ASSERT_EQ(::stat(written->c_str(), &status), 0);
  // Only the owner may read and write the record.
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  // The same clock reading again: the first name exists, the next attempt is taken.
  auto again = write_diagnostics_at("x", places, first, 4242);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->filename(), "tessal-wallet-startup-" + decimal_text(first) + "-4242-1.log");
}

// Attempts 0 to 3 already exist in the first candidate, so all four names are taken. The writer
// then moves on to the temporary folder, whose clock value is one higher: 8 instead of 7.
TEST(DiagnosticsFile, FourTakenNamesMoveOnToTheNextCandidateWithoutARecord) {
  TemporaryFolder folder;
  const DiagnosticsPlaces places{folder.path() / "Local", folder.path() / "tmp", std::nullopt};
  for (int attempt = 0; attempt < 4; ++attempt) {
    fs::create_directories(folder.path() / "LocalLow/Tessal/Wallet");
    std::ofstream(folder.path() / ("LocalLow/Tessal/Wallet/startup-7-9-" + std::to_string(attempt) + ".log"));
  }
  auto written = write_diagnostics_at("x", places, 7, 9);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(*written, folder.path() / "tmp" / "tessal-wallet-startup-8-9-0.log");
}

TEST(DiagnosticsFile, LongTextIsCutTo4096CharactersOnOneLine) {
  TemporaryFolder folder;
  std::string text;
  // Each "ж\n" is two characters in three bytes, so 2500 pairs give 5000 characters.
  for (int i = 0; i < 2500; ++i) text += "ж\n";  // 5000 characters, two bytes and one
  auto written = write_diagnostics_at(text, {std::nullopt, folder.path(), std::nullopt}, 1, 2);
  ASSERT_TRUE(written);
  const std::string line = read_text(*written);
  const std::string body = line.substr(line.find("failure: ") + 9);
  std::string expected;
  // The cut keeps 4096 characters, which is 2048 pairs, and each newline becomes a space.
  for (int i = 0; i < 2048; ++i) expected += "ж ";
  EXPECT_EQ(body, expected + "\n");
}

TEST(DiagnosticsFile, AllCandidatesFailingGiveTheJoinedRecords) {
  TemporaryFolder folder;
  std::ofstream(folder.path() / "file");  // a file where folders are needed
  const fs::path blocked = folder.path() / "file";
  // Every candidate lies below a regular file, so creating any folder fails.
  const DiagnosticsPlaces places{(blocked / "Local").native(), blocked / "tmp", blocked / "bin" / "tessal-wallet"};
  auto written = write_diagnostics_at("x", places, 10, 3);
  ASSERT_FALSE(written);
  // The error lists each candidate path with its OS error, joined by "; ". The clock value rises
  // by one per candidate: 10, 11, 12.
  EXPECT_EQ(written.error(), "не удалось записать диагностику: " + (blocked / "LocalLow/Tessal/Wallet/startup-10-3-0.log").native() +
                                 " (Not a directory (os error 20)); " +
                                 (blocked / "tmp/tessal-wallet-startup-11-3-0.log").native() +
                                 " (Not a directory (os error 20)); " +
                                 (blocked / "bin/tessal-wallet-startup-12-3-0.log").native() +
                                 " (Not a directory (os error 20))");
}

TEST(DiagnosticsFile, FlatteningCountsCharactersAndRepairsBrokenBytes) {
  const struct {
    std::string_view text;
    std::size_t count;
    std::string_view expected;
  } cases[] = {
      {"a\r\nb", 10, "a  b"}, {"abc", 2, "ab"}, {"жжж", 2, "жж"}, {"a\xFF" "b", 3, "a\xEF\xBF\xBD" "b"}, {"", 5, ""},
  };
  for (const auto& row : cases) {
    std::string out;
    flatten_line_breaks(row.text, row.count, out);
    EXPECT_EQ(out, row.expected) << row.text;
  }
}

}  // namespace
}  // namespace tessal::shell
