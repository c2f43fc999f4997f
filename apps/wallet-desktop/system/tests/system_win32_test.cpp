// The Windows side of the system services. Wine answers the token queries
// differently from Windows (elevated, high integrity, no restricted SIDs) and
// words its messages its own way, so the live answers are checked for their
// shape only; the parsing is checked against SIDs built here.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <regex>
#include <string>

#include "folders_windows.hpp"
#include "tessal/commands/paths.hpp"
#include "tessal/system/folders.hpp"
#include "tessal/system/token_diagnostics.hpp"
#include "token_windows.hpp"
#include "windows_text.hpp"

namespace tessal::system {
namespace {

// The mandatory-label RIDs. mingw's headers lack the medium-plus one.
constexpr DWORD kMediumPlusRid = 0x2100;

// A mandatory-label SID (S-1-16-RID) or, with `sub_authorities` = 0, one without a RID.
class LabelSid {
 public:
  // With 0 sub-authorities the RID argument is unused, which gives a SID with no RID at all.
  LabelSid(DWORD rid, BYTE sub_authorities = 1) {
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_MANDATORY_LABEL_AUTHORITY;
    ok_ = ::AllocateAndInitializeSid(&authority, sub_authorities, rid, 0, 0, 0, 0, 0, 0, 0, &sid_) != FALSE;
  }
  // Frees only a SID that was allocated; copying is deleted, so FreeSid runs once.
  ~LabelSid() {
    if (sid_ != nullptr) ::FreeSid(sid_);
  }
  LabelSid(const LabelSid&) = delete;
  LabelSid& operator=(const LabelSid&) = delete;
  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] PSID sid() const { return sid_; }

 private:
  PSID sid_ = nullptr;
  bool ok_ = false;
};

TEST(TokenWindows, TheIntegrityFieldReadsTheLastSubAuthority) {
  // Each row builds S-1-16-RID and checks both the RID read back and its name. 0x0FFF and 0x5000
  // sit just below the low threshold and above the system one.
  const struct {
    DWORD rid;
    std::string_view name;
  } cases[] = {
      {SECURITY_MANDATORY_UNTRUSTED_RID, "untrusted"}, {0x0FFF, "untrusted"},
      {SECURITY_MANDATORY_LOW_RID, "low"},             {SECURITY_MANDATORY_MEDIUM_RID, "medium"},
      {kMediumPlusRid, "medium-plus"},                 {SECURITY_MANDATORY_HIGH_RID, "high"},
      {SECURITY_MANDATORY_SYSTEM_RID, "system"},       {0x5000, "system"},
  };
  for (const auto& row : cases) {
    LabelSid label(row.rid);
    ASSERT_TRUE(label.ok());
    const auto rid = windows::integrity_rid_of_sid(label.sid());
    ASSERT_EQ(rid, row.rid);
    EXPECT_EQ(integrity_level_name(*rid), row.name);
  }
  // Only the last of several sub-authorities counts.
  SID_IDENTIFIER_AUTHORITY authority = SECURITY_MANDATORY_LABEL_AUTHORITY;
  PSID two = nullptr;
  // The sub-authorities are 0x4000, then 0x1000. The answer must be 0x1000 (low), so the first and
  // higher value must not win.
  ASSERT_TRUE(::AllocateAndInitializeSid(&authority, 2, 0x4000, 0x1000, 0, 0, 0, 0, 0, 0, &two));
  EXPECT_EQ(windows::integrity_rid_of_sid(two), 0x1000u);
  ::FreeSid(two);
}

TEST(TokenWindows, ASidWithoutRidOrNoSidIsUnknown) {
  EXPECT_EQ(windows::integrity_rid_of_sid(nullptr), std::nullopt);
  LabelSid bare(0, 0);
  // The allocation must succeed, so that a null result comes from the missing sub-authority and
  // not from a null pointer.
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(windows::integrity_rid_of_sid(bare.sid()), std::nullopt);
}

TEST(TokenWindows, TheLiveLineHasTheTokenShape) {
  const std::string line = token_diagnostics();
  // The live values vary by host, so only the field names, their order and the allowed values are
  // fixed.
  const std::regex shape(
      "Windows token: app_container=(true|false|unknown), elevated=(true|false|unknown), "
      "integrity=(system|high|medium-plus|medium|low|untrusted|unknown), restricted_sid_count=([0-9]+|unknown)");
  EXPECT_TRUE(std::regex_match(line, shape)) << line;
  EXPECT_EQ(is_low_integrity(line), line.find(", integrity=low,") != std::string::npos);
}

// The line is the facts of the process's own token, read anew on each call.
TEST(TokenWindows, TheLineIsTheFactsOfTheProcessToken) {
  HANDLE token = nullptr;
  ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
  const TokenFacts facts = windows::read_token_facts(token);
  ::CloseHandle(token);
  // Equal lines show that the line is built from these four facts only; the second check needs the
  // token to stay unchanged between the two reads.
  EXPECT_EQ(token_diagnostics(), format_token_line(facts));
  EXPECT_EQ(token_diagnostics(), token_diagnostics());
}

TEST(OsErrorTextWindows, MessageThenCode) {
  // Each code's text must end in its suffix, with no line break from the system message left
  // before it.
  for (const int code : {2, 5, 1008, 10013}) {
    const std::string text = os_error_text(code);
    const std::string suffix = " (os error " + std::to_string(code) + ")";
    ASSERT_GT(text.size(), suffix.size()) << text;
    EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix);
    EXPECT_NE(text[text.size() - suffix.size() - 1], '\n') << text;
  }
  const std::string unavailable = format_token_unavailable(os_error_text(ERROR_ACCESS_DENIED));
  EXPECT_EQ(unavailable.rfind("Windows token diagnostics unavailable: ", 0), 0u);
  // " (os error 5)" is 13 characters, and ERROR_ACCESS_DENIED is 5.
  EXPECT_EQ(unavailable.substr(unavailable.size() - 13), " (os error 5)") << unavailable;
}

TEST(FoldersWindows, LocalLowIsDerivedLikeThePathRule) {
  const char* const cases[] = {
      "C:\\Users\\anna\\AppData\\Local",
      "C:\\Users\\anna\\AppData\\Local\\",
      "D:\\Profile",
      "\\\\server\\share\\anna\\Local",
      "C:\\Users\\\xD0\x90\xD0\xBD\xD0\xBD\xD0\xB0\\AppData\\Local",  // Cyrillic user name
      "C:\\",
      "C:\\Local",
      "\\\\server\\share\\Local",
  };
  for (const char* local : cases) {
    SCOPED_TRACE(local);
    const auto by_rule = commands::windows_local_low_directory(local);
    const auto native = windows::local_low_from_local_app_data(windows::to_wide(local));
    ASSERT_EQ(by_rule.has_value(), native.has_value());
    if (by_rule) {
      // Successful results are compared as UTF-8 text, so the non-ASCII case checks the wide
      // conversion in both directions.
      EXPECT_EQ(windows::to_utf8(native->native()), *by_rule);
    } else {
      EXPECT_EQ(native.error(), "Could not resolve the Windows user profile");
    }
  }
}

TEST(FoldersWindows, KnownFoldersAndTheirChildren) {
  const auto roaming = user_data_root();
  ASSERT_TRUE(roaming);
  EXPECT_TRUE(std::filesystem::is_directory(*roaming)) << windows::to_utf8(roaming->native());
  EXPECT_EQ(application_data_directory(), *roaming / L"org.tessal.wallet");

  const auto low = local_low_data_directory();
  ASSERT_TRUE(low) << low.error();
  const std::wstring text = low->native();
  // The 23 characters are \LocalLow\Tessal\Wallet, separators included; only the tail is fixed
  // because the profile path varies.
  EXPECT_EQ(text.substr(text.size() - 23), L"\\LocalLow\\Tessal\\Wallet") << windows::to_utf8(text);
}

TEST(FoldersWindows, CreatesEveryMissingFolderOnce) {
  // A per-process name keeps parallel runs apart, and remove_all clears anything an earlier run
  // left behind.
  const auto base = std::filesystem::temp_directory_path() / (L"tessal-folders-" + std::to_wstring(::GetCurrentProcessId()));
  std::error_code ignored;
  std::filesystem::remove_all(base, ignored);
  // A non-ASCII component checks that wide paths reach CreateDirectoryW intact.
  const auto deep = base / L"a" / L"\x043A\x043E\x0448" / L"c";
  EXPECT_EQ(create_private_directories(deep), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  EXPECT_EQ(create_private_directories(deep), std::nullopt);  // already there: fine

  std::ofstream(base / L"file") << "x";
  // The file sits where a folder is needed, so CreateDirectoryW reports that it exists and the
  // attribute check turns this into an error. Only the suffix is checked, because the message
  // wording varies by host.
  const auto blocked = create_private_directories(base / L"file" / L"below");
  ASSERT_TRUE(blocked);
  EXPECT_NE(blocked->find(" (os error "), std::string::npos) << *blocked;
  std::filesystem::remove_all(base, ignored);
}

TEST(PathRulesWindows, TheHostGrammarIsWindows) {
  // The test expects the extension to match regardless of case, UNC paths to pass, and POSIX and
  // drive-relative paths to fail.
  EXPECT_TRUE(commands::validate_wallet_path("C:\\Wallets\\main.TSLW"));
  EXPECT_TRUE(commands::validate_wallet_path("\\\\server\\share\\main.tslw"));
  EXPECT_FALSE(commands::validate_wallet_path("/home/anna/main.tslw"));
  EXPECT_FALSE(commands::validate_wallet_path("C:main.tslw"));
  EXPECT_TRUE(commands::validate_address_record_path("C:\\r\\a.tslr"));
}

}  // namespace
}  // namespace tessal::system
