// Re-sealing a wallet file under a new password.
#include "tessal/commands/jobs.hpp"
#include "tessal/core/wallet_file_ops.hpp"

namespace tessal::commands {

JobOutcome<void> change_wallet_password_blocking(PasswordChangeRequest request) {
  return run_gated(*request.gate, [&]() -> JobOutcome<void> {
    if (auto text = check_password(request.current_password, PasswordRule::CurrentPassword)) {
      return fail(std::move(*text));
    }
    if (auto text = check_password(request.new_password, PasswordRule::NewPassword)) return fail(std::move(*text));
    const NetworkProfileId network = NetworkProfileId::mainnet();
    // A new password equal to the current one is re-sealed all the same.
    auto changed = change_wallet_file_password(request.wallet_path, request.current_password.bytes(),
                                               request.new_password.bytes(), network);
    if (changed) return {};
    if (changed.error().kind == WalletCoreError::Kind::DirectorySync) {
      return fail(std::string(
          "файл обновлён, но операционная система не подтвердила сохранение каталога; не удаляйте резервные копии"));
    }
    return fail(std::string("старый пароль неверен или файл не удалось безопасно обновить"));
  });
}

}  // namespace tessal::commands
