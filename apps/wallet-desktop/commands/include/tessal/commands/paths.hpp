// The rules every command applies to paths from the page, and the places in
// the user's profile the program chooses by itself. Errors are the Russian
// texts the page shows.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tessal/commands/path_grammar.hpp"
#include "tessal/core/expected.hpp"

namespace tessal::commands {

inline constexpr std::string_view kWalletPathRuleText = "выберите абсолютный путь к файлу Tessal с расширением .tslw";
inline constexpr std::string_view kRecordPathRuleText = "выберите абсолютный путь с расширением .tslr";
inline constexpr std::string_view kDefaultWalletFileName = "Tessal Wallet.tslw";

// Absolute, with the extension ".tslw" (letters in any case); no NUL byte.
[[nodiscard]] Expected<std::string, std::string> validate_wallet_path(std::string path,
                                                                      PathGrammar grammar = kHostPathGrammar);
// Absolute, with the extension ".tslr" (letters in any case); no NUL byte.
[[nodiscard]] Expected<std::string, std::string> validate_address_record_path(std::string path,
                                                                              PathGrammar grammar = kHostPathGrammar);

// The path of the file-status query: any text, relative or not, is taken as it
// is, but a NUL byte, which would cut it short at the first system call, is
// refused with the wallet path rule's text.
[[nodiscard]] Expected<std::string, std::string> validate_status_path(std::string path);

// The wallet path with ".notes-v1" appended.
[[nodiscard]] std::string note_store_path(std::string_view wallet_path);

struct DefaultWalletLocation {
  std::filesystem::path directory;
  std::filesystem::path path;
};

// The "wallets" folder of the application's data folder (created if missing)
// and "Tessal Wallet.tslw" inside it; the wallet file itself is not examined.
[[nodiscard]] Expected<DefaultWalletLocation, std::string> default_wallet_path();

// The per-user folder of the web view's data and of low-integrity saves.
// Nothing is created. The error is an English I/O error text.
[[nodiscard]] Expected<std::filesystem::path, std::string> local_low_data_directory();

// The Windows derivation: from the local application-data folder
// (…\AppData\Local) to …\AppData\LocalLow\Tessal\Wallet. Pure.
[[nodiscard]] Expected<std::string, std::string> windows_local_low_directory(std::string_view local_app_data);

// The save folder proposed to the page's save dialogs: null outside low
// integrity; at low integrity the per-user folder, created, joined with `filename`.
[[nodiscard]] Expected<std::optional<std::string>, std::string> wallet_save_dialog_default_path(
    std::string_view filename);

// The same with the token line and the folder given, for tests.
[[nodiscard]] Expected<std::optional<std::string>, std::string> wallet_save_dialog_default_path_for(
    std::string_view filename, std::string_view token_line,
    const Expected<std::filesystem::path, std::string>& low_folder);

}  // namespace tessal::commands
