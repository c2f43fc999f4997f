// Whether a wallet file exists at a path, for the page's start-up.
#include <system_error>

#include "tessal/commands/jobs.hpp"
#include "tessal/platform/io_error.hpp"

namespace tessal::commands {

JobOutcome<WalletFileStatus> wallet_file_status_blocking(std::string wallet_path) {
  std::error_code error;
  // Links are followed, so the entry's own type is never a link here.
  const auto status = std::filesystem::status(std::filesystem::path(wallet_path), error);
  if (error) {
    const auto io_error = platform::io_error_from_os_code(error.value());
    if (io_error.kind == platform::IoErrorKind::NotFound) return WalletFileStatus{false, false};
    return fail("не удалось проверить файл кошелька " + wallet_path + ": " + platform::render_io_error(io_error));
  }
  return WalletFileStatus{true, std::filesystem::is_regular_file(status)};
}

}  // namespace tessal::commands
