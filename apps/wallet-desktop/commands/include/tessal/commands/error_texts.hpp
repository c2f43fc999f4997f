// The Russian texts the page shows for failures of file work.
#pragma once

#include <filesystem>
#include <string>

#include "tessal/core/wallet_core_error.hpp"
#include "tessal/platform/io_error.hpp"

namespace tessal::commands {

using TokenLineSource = std::string (*)();

// One I/O error on a known path. A permission error asks the process token
// (through `token_line`) whether the process runs at low integrity.
[[nodiscard]] std::string describe_write_error(const std::filesystem::path& path, const platform::IoError& error,
                                               TokenLineSource token_line = nullptr);

// A failure while a new wallet file is written.
[[nodiscard]] std::string describe_wallet_save_error(WalletCoreError error, TokenLineSource token_line = nullptr);

// A failure while a wallet file is opened and unsealed.
[[nodiscard]] std::string describe_wallet_open_error(WalletCoreError error);

}  // namespace tessal::commands
