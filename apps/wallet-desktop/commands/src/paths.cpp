#include "tessal/commands/paths.hpp"

#include <array>

#include "tessal/system/folders.hpp"
#include "tessal/system/token_diagnostics.hpp"

namespace tessal::commands {
namespace {

constexpr std::string_view kUnresolvedProfileText = "Could not resolve the Windows user profile";

Expected<std::string, std::string> validate_with_extension(std::string path, std::string_view extension,
                                                           std::string_view rule_text, PathGrammar grammar) {
  // A NUL byte would cut the path short at the first system call.
  if (path.find('\0') != std::string::npos || !is_absolute_with_extension(path, extension, grammar)) {
    return fail(std::string(rule_text));
  }
  return path;
}

bool is_windows_separator(char c) { return c == '\\' || c == '/'; }

// The path without its final component, keeping the root separator; nothing
// when the path is a bare prefix or root.
std::optional<std::string> windows_parent(std::string_view path) {
  const auto name = final_component(path, PathGrammar::Windows);
  if (!name) return std::nullopt;
  std::size_t end = static_cast<std::size_t>(name->data() - path.data());
  while (end > 0 && is_windows_separator(path[end - 1]) &&
         final_component(path.substr(0, end - 1), PathGrammar::Windows)) {
    --end;
  }
  return std::string(path.substr(0, end));
}

}  // namespace

Expected<std::string, std::string> validate_wallet_path(std::string path, PathGrammar grammar) {
  return validate_with_extension(std::move(path), "tslw", kWalletPathRuleText, grammar);
}

Expected<std::string, std::string> validate_address_record_path(std::string path, PathGrammar grammar) {
  return validate_with_extension(std::move(path), "tslr", kRecordPathRuleText, grammar);
}

Expected<std::string, std::string> validate_status_path(std::string path) {
  if (path.find('\0') != std::string::npos) return fail(std::string(kWalletPathRuleText));
  return path;
}

std::string note_store_path(std::string_view wallet_path) { return std::string(wallet_path) + ".notes-v1"; }

Expected<DefaultWalletLocation, std::string> default_wallet_path() {
  const auto data_folder = system::application_data_directory();
  if (!data_folder) return fail(std::string("не удалось определить каталог данных приложения"));
  DefaultWalletLocation location;
  location.directory = *data_folder / "wallets";
  if (auto error = system::create_private_directories(location.directory)) {
    return fail("не удалось подготовить каталог данных кошелька: " + *error);
  }
  location.path = location.directory / std::string(kDefaultWalletFileName);
  return location;
}

Expected<std::filesystem::path, std::string> local_low_data_directory() {
  // Found per platform: from the local application-data folder on Windows.
  return system::local_low_data_directory();
}

Expected<std::string, std::string> windows_local_low_directory(std::string_view local_app_data) {
  // …\AppData\Local joined with the identifier, then up twice to …\AppData.
  std::string folder = std::string(local_app_data) + "\\org.tessal.wallet";
  for (int up = 0; up < 2; ++up) {
    auto parent = windows_parent(folder);
    if (!parent) return fail(std::string(kUnresolvedProfileText));
    folder = std::move(*parent);
  }
  // A root keeps its own separator (D:\ joins as D:\LocalLow).
  if (!is_windows_separator(folder.back())) folder += '\\';
  return folder + "LocalLow\\Tessal\\Wallet";
}

Expected<std::optional<std::string>, std::string> wallet_save_dialog_default_path_for(
    std::string_view filename, std::string_view token_line,
    const Expected<std::filesystem::path, std::string>& low_folder) {
  static constexpr std::array<std::string_view, 3> kAccepted = {
      "tessal-wallet.tslw", "tessal-wallet-backup.tslw", "tessal-wallet-restored.tslw"};
  bool accepted = false;
  for (auto name : kAccepted) accepted = accepted || name == filename;
  if (!accepted) return fail(std::string("недопустимое имя файла кошелька"));
  if (!system::is_low_integrity(token_line)) return std::optional<std::string>();
  if (!low_folder) return fail(low_folder.error());
  if (auto error = system::create_private_directories(*low_folder)) {
    return fail("не удалось подготовить безопасную папку Tessal для сохранения: " + *error);
  }
  return std::optional<std::string>((*low_folder / std::string(filename)).string());
}

Expected<std::optional<std::string>, std::string> wallet_save_dialog_default_path(std::string_view filename) {
  // The name test comes first, whatever the integrity level; the folder is
  // only looked up when the token says low integrity.
  const std::string token_line = system::token_diagnostics();
  if (!system::is_low_integrity(token_line)) {
    return wallet_save_dialog_default_path_for(filename, token_line, fail(std::string()));
  }
  return wallet_save_dialog_default_path_for(filename, token_line, local_low_data_directory());
}

}  // namespace tessal::commands
