// Writing a password-protected backup bundle of a wallet to a new file.
#include "tessal/commands/error_texts.hpp"
#include "tessal/commands/jobs.hpp"
#include "tessal/core/wallet_file_ops.hpp"

namespace tessal::commands {
namespace {

std::string describe_backup_error(const WalletCoreError& error) {
  if (error.kind == WalletCoreError::Kind::DirectorySync) {
    return "резервная копия создана, но операционная система не подтвердила запись каталога";
  }
  if (error.kind == WalletCoreError::Kind::Io) {
    if (error.io.kind == platform::IoErrorKind::AlreadyExists) {
      return "файл по выбранному пути уже существует; выберите новое имя";
    }
    if (error.io.kind == platform::IoErrorKind::PermissionDenied) return describe_write_error(error.path, error.io);
  }
  return "неверный пароль, повреждённый исходный файл или ошибка записи резервной копии";
}

}  // namespace

JobOutcome<void> backup_wallet_file_blocking(BackupRequest request) {
  return run_gated(*request.gate, [&]() -> JobOutcome<void> {
    if (auto text = check_password(request.password, PasswordRule::ExistingWallet)) return fail(std::move(*text));
    const std::string source_note_store = note_store_path(request.source_path);
    const NetworkProfileId network = NetworkProfileId::mainnet();
    // The source's note store goes into the bundle when it exists; an existing
    // destination is never replaced.
    auto written = write_backup_bundle_file(request.source_path, source_note_store, request.destination_path,
                                            request.password.bytes(), network);
    if (!written) return fail(describe_backup_error(written.error()));
    return {};
  });
}

}  // namespace tessal::commands
