// The user's folders that the program chooses by itself, and folder creation.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tessal/core/expected.hpp"

namespace tessal::system {

// The per-user data root: $XDG_DATA_HOME when set and absolute, else
// $HOME/.local/share. Nothing when neither can be found.
[[nodiscard]] std::optional<std::filesystem::path> user_data_root();

// The application's data folder: the data root joined with the application identifier.
[[nodiscard]] std::optional<std::filesystem::path> application_data_directory();

// Creates `folder` and every missing ancestor, new ones private to the user
// (0700 here). An existing folder is fine. On failure, the system's error text.
[[nodiscard]] std::optional<std::string> create_private_directories(const std::filesystem::path& folder);

// The per-user folder of the web view's data and of low-integrity saves: on
// Windows …\AppData\LocalLow\Tessal\Wallet, derived from the local
// application-data folder; here the data root joined with "Tessal", "Wallet".
// Nothing is created. The error is an English text.
[[nodiscard]] Expected<std::filesystem::path, std::string> local_low_data_directory();

}  // namespace tessal::system
