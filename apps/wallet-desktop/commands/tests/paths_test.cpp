/*
 * Tests the path helpers. validate_wallet_path and validate_address_record_path are checked under
 * the Windows and POSIX grammars. The tests also cover note_store_path,
 * windows_local_low_directory, and the functions that make data folders: default_wallet_path,
 * local_low_data_directory and the save-dialog default path. The DataHome fixture points
 * XDG_DATA_HOME at a fresh mkdtemp folder and restores the old value afterwards, so the
 * folder-making functions work under a throwaway root.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tessal/commands/paths.hpp"
#include "tessal/system/token_diagnostics.hpp"

namespace tessal::commands {
namespace {

namespace fs = std::filesystem;

TEST(PathRules, WindowsGrammarExamples) {
  const struct {
    std::string_view path;
    bool wallet_ok;
  } cases[] = {
      {"C:\\Wallets\\main.TSLW", true},
      {"C:\\Wallets\\main.tslw", true},
      {"C:/Wallets/main.Tslw", true},
      {"\\\\server\\share\\main.tslw", true},
      {"//server/share/main.tslw", true},
      {"\\\\?\\C:\\main.tslw", true},
      {"\\\\?\\UNC\\server\\share\\main.tslw", true},
      {"\\\\.\\device\\main.tslw", true},
      {"C:\\Wallets\\main.tslw\\", true},
      {"C:\\Wallets\\main.tslw\\.", true},
      {"C:\\Wallets\\main.tslw.bak", false},
      {"C:\\Wallets\\.tslw", false},
      {"C:\\Wallets\\main", false},
      {"C:\\Wallets\\main.tslr", false},
      {"C:\\Wallets\\main.tslw\\..", false},
      {"C:main.tslw", false},
      {"\\Wallets\\main.tslw", false},
      {"/Wallets/main.tslw", false},
      {"main.tslw", false},
      {"\\\\server\\share", false},
      {"C:\\", false},
      {"", false},
  };
  for (const auto& row : cases) {
    // Accepted paths come back unchanged, trailing separator and case included; every refusal
    // gives the one rule text.
    auto result = validate_wallet_path(std::string(row.path), PathGrammar::Windows);
    EXPECT_EQ(result.has_value(), row.wallet_ok) << row.path;
    if (result) EXPECT_EQ(*result, row.path);
    else EXPECT_EQ(result.error(), kWalletPathRuleText);
  }
}

TEST(PathRules, PosixGrammar) {
  const struct {
    std::string_view path;
    // Under POSIX a path must start with '/', and a backslash drive path is refused.
    bool wallet_ok;
  } cases[] = {
      {"/home/u/main.tslw", true},
      {"/home/u/main.TSLW", true},
      {"/home/u/main.tslw/", true},
      {"/home/u/main.tslw/.", true},
      {"/home/u/main.tslw/..", false},
      {"/home/u/.tslw", false},
      {"/home/u/main.tslw.bak", false},
      {"home/u/main.tslw", false},
      {"./main.tslw", false},
      {"C:\\w\\main.tslw", false},
      {"/", false},
      {"/home/u/ma\xd0\xb9n.tslw", true},  // non-ASCII names are fine
      {"/home/u/main.t\xc5\x9blw", false},
  };
  // Non-ASCII bytes in the stem are accepted; non-ASCII bytes inside the extension break the match
  // and are refused.
  for (const auto& row : cases) {
    EXPECT_EQ(validate_wallet_path(std::string(row.path), PathGrammar::Posix).has_value(), row.wallet_ok) << row.path;
  }
}

TEST(PathRules, RecordRuleAndCrossRefusal) {
  // Each validator wants its own extension, matched without case, and refuses the other's.
  EXPECT_TRUE(validate_address_record_path("C:\\r\\addr.TSLR", PathGrammar::Windows));
  EXPECT_TRUE(validate_address_record_path("/r/addr.tslr", PathGrammar::Posix));
  auto refused = validate_address_record_path("/r/addr.tslw", PathGrammar::Posix);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), kRecordPathRuleText);
  EXPECT_FALSE(validate_wallet_path("/r/addr.tslr", PathGrammar::Posix));
}

TEST(PathRules, NulByteIsRefusedBeforeAnySystemCall) {
  // The explicit length keeps the embedded NUL; the string is 13 bytes with the NUL inside, and
  // the next one is 12 bytes with a trailing NUL. Both calls use the default grammar.
  EXPECT_FALSE(validate_wallet_path(std::string("/tmp/a\0b.tslw", 13)));
  EXPECT_FALSE(validate_address_record_path(std::string("/tmp/a.tslr\0", 12)));
}

TEST(PathRules, NoteStorePathAppendsOnly) {
  // The suffix is appended as it stands, keeping the wallet name's case and spaces.
  EXPECT_EQ(note_store_path("C:\\w\\a.TSLW"), "C:\\w\\a.TSLW.notes-v1");
  EXPECT_EQ(note_store_path("/w/Tessal Wallet.tslw"), "/w/Tessal Wallet.tslw.notes-v1");
}

TEST(PathRules, WindowsLocalLowDerivation) {
  // The last component is dropped, after any trailing separator, and LocalLow\Tessal\Wallet is
  // appended in its place.
  EXPECT_EQ(windows_local_low_directory("C:\\Users\\anna\\AppData\\Local").value(),
            "C:\\Users\\anna\\AppData\\LocalLow\\Tessal\\Wallet");
  EXPECT_EQ(windows_local_low_directory("C:\\Users\\anna\\AppData\\Local\\").value(),
            "C:\\Users\\anna\\AppData\\LocalLow\\Tessal\\Wallet");
  // Two levels up may reach a root, which keeps its single separator.
  EXPECT_EQ(windows_local_low_directory("D:\\Profile").value(), "D:\\LocalLow\\Tessal\\Wallet");
  EXPECT_EQ(windows_local_low_directory("\\\\server\\share\\Local").value(),
            "\\\\server\\share\\LocalLow\\Tessal\\Wallet");
  // A bare root has no component to drop, so it is refused with the profile error.
  auto refused = windows_local_low_directory("C:\\");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Could not resolve the Windows user profile");
}

// Points the data folder at a fresh temporary folder for one test.
class DataHome : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in the array itself, which is why the pattern is a writable
    // array.
    char pattern[] = "/tmp/tessal-paths-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // The old value is saved so TearDown can restore it, or unset the variable if there was none.
    const char* old = getenv("XDG_DATA_HOME");
    if (old) saved_ = old;
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_) setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    fs::remove_all(root_);
  }
  fs::path root_;
  std::optional<std::string> saved_;
};

TEST_F(DataHome, DefaultWalletPathCreatesThePrivateFolderAndIsStable) {
  auto first = default_wallet_path();
  ASSERT_TRUE(first) << first.error();
  // The directory is two levels below the data root, and the default wallet name goes inside it.
  EXPECT_EQ(first->directory, root_ / "org.tessal.wallet" / "wallets");
  EXPECT_EQ(first->path, first->directory / "Tessal Wallet.tslw");
  EXPECT_TRUE(fs::is_directory(first->directory));
  // Only the owner may read, write or enter the folder.
  EXPECT_EQ(fs::status(first->directory).permissions() & fs::perms::all, fs::perms::owner_all);
  // Only the folder is created; the wallet file is not. A second call gives the same path.
  EXPECT_FALSE(fs::exists(first->path));
  auto second = default_wallet_path();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->path, first->path);
}

TEST_F(DataHome, DefaultWalletPathReportsAFolderItCannotMake) {
  // A plain file takes the folder's name, so the folder cannot be made. The error starts with a
  // fixed prefix and carries the OS error code.
  std::ofstream(root_ / "org.tessal.wallet") << "a file where the folder should be";
  auto result = default_wallet_path();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().rfind("не удалось подготовить каталог данных кошелька: ", 0), 0u) << result.error();
  EXPECT_NE(result.error().find(" (os error "), std::string::npos);
}

TEST_F(DataHome, LocalLowFolderIsUnderTheDataRoot) {
  EXPECT_EQ(local_low_data_directory().value(), root_ / "Tessal" / "Wallet");
}

TEST_F(DataHome, SaveDialogDefaultPath) {
  // Only exact names are accepted: a different case, a leading space, an unknown suffix or an
  // empty name is refused.
  for (std::string_view refused : {"Tessal-wallet.tslw", " tessal-wallet.tslw", "tessal-wallet-copy.tslw", ""}) {
    auto result = wallet_save_dialog_default_path(refused);
    ASSERT_FALSE(result) << refused;
    EXPECT_EQ(result.error(), "недопустимое имя файла кошелька");
  }
  for (std::string_view accepted : {"tessal-wallet.tslw", "tessal-wallet-backup.tslw", "tessal-wallet-restored.tslw"}) {
    auto result = wallet_save_dialog_default_path(accepted);
    ASSERT_TRUE(result) << accepted;
    EXPECT_FALSE(result->has_value());  // not at low integrity: the dialog keeps its own default
  }
  // None of these calls created the private folder.
  EXPECT_FALSE(fs::exists(root_ / "Tessal"));
}

TEST_F(DataHome, SaveDialogAtLowIntegrityProposesThePrivateFolder) {
  // The test builds this token line with format_token_line and calls it low; the _for variant
  // takes it and the folder explicitly.
  const std::string low = system::format_token_line({false, false, 0x1000, 0});
  const fs::path folder = root_ / "Tessal" / "Wallet";
  auto result = wallet_save_dialog_default_path_for("tessal-wallet-backup.tslw", low, folder);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->value(), (folder / "tessal-wallet-backup.tslw").string());
  // The proposed folder is created as a side effect of proposing it.
  EXPECT_TRUE(fs::is_directory(folder));

  auto unresolved = wallet_save_dialog_default_path_for("tessal-wallet.tslw", low,
                                                        fail(std::string("Could not resolve the Windows user profile")));
  ASSERT_FALSE(unresolved);
  EXPECT_EQ(unresolved.error(), "Could not resolve the Windows user profile");

  // A file named blocked makes blocked/sub impossible to create, which gives the prefixed
  // preparation error.
  std::ofstream(root_ / "blocked") << "x";
  auto blocked = wallet_save_dialog_default_path_for("tessal-wallet.tslw", low, root_ / "blocked" / "sub");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().rfind("не удалось подготовить безопасную папку Tessal для сохранения: ", 0), 0u);
}

}  // namespace
}  // namespace tessal::commands
