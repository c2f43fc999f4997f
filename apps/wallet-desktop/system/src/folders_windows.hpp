// Windows only: the LocalLow derivation on native paths, open to tests.
#pragma once

#include <filesystem>
#include <string>

#include "tessal/core/expected.hpp"

namespace tessal::system::windows {

// From the local application-data folder (…\AppData\Local) to
// …\AppData\LocalLow\Tessal\Wallet: join the application identifier, go up
// twice, join "LocalLow", "Tessal", "Wallet". Only the path's text is used.
[[nodiscard]] Expected<std::filesystem::path, std::string> local_low_from_local_app_data(
    const std::filesystem::path& local_app_data);

}  // namespace tessal::system::windows
