// The Russian texts the page shows for failures of file work.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tessal/core/wallet_core_error.hpp"
#include "tessal/platform/io_error.hpp"

namespace tessal::commands {

using TokenLineSource = std::string (*)();

// The cryptographic library failed to hash (a note commitment, an address or
// its checksum): nothing was judged and nothing was written, and the same
// call may well succeed again.
inline constexpr std::string_view kHashUnavailableText =
    "библиотека криптографии не смогла вычислить хэш SHA3-384; файлы не изменены, повторите попытку";

// One I/O error on a known path. A permission error asks the process token
// (through `token_line`) whether the process runs at low integrity.
[[nodiscard]] std::string describe_write_error(const std::filesystem::path& path, const platform::IoError& error,
                                               TokenLineSource token_line = nullptr);

// A failure while a new wallet file is written.
[[nodiscard]] std::string describe_wallet_save_error(WalletCoreError error, TokenLineSource token_line = nullptr);

// A failure while a wallet file is opened and unsealed (or its note store
// read): a hash the library could not compute is told apart from a wrong
// password or a damaged file.
[[nodiscard]] std::string describe_wallet_open_error(WalletCoreError error);

}  // namespace tessal::commands
