/*
 * Builds the user-facing Russian error texts for wallet file writes, saves and opens from platform
 * I/O errors and wallet core errors. Write errors pick a text by error kind, and a denied write
 * also checks the process token line to detect a low-integrity run. Save and open errors either
 * route I/O cases through the write text or use their own wording, and otherwise fall back to a
 * generic text.
 */
#include "tessal/commands/error_texts.hpp"

#include "tessal/platform/path_text.hpp"
#include "tessal/system/token_diagnostics.hpp"

namespace tessal::commands {
namespace {

using platform::IoErrorKind;

std::string code_text(const platform::IoError& error) {
  // A missing OS code is shown as a word meaning unknown instead of a number.
  return error.os_code ? std::to_string(*error.os_code) : std::string("неизвестен");
}

std::string path_text(const std::filesystem::path& path) { return platform::path_display_text(path); }

// True when the hash is unavailable, whether the note store reports it directly or through the
// note store inside a backup error.
bool is_hash_failure(const WalletCoreError& error) {
  constexpr auto kHashUnavailable = NoteStoreError::Kind::HashUnavailable;
  if (error.kind == WalletCoreError::Kind::NoteStore) return error.note_store.kind == kHashUnavailable;
  return error.kind == WalletCoreError::Kind::Backup && error.backup.kind == BackupError::Kind::NoteStore &&
         error.backup.note_store.kind == kHashUnavailable;
}

}  // namespace

std::string describe_write_error(const std::filesystem::path& path, const platform::IoError& error,
                                 TokenLineSource token_line) {
  switch (error.kind) {
    case IoErrorKind::PermissionDenied: {
      const std::string code = code_text(error);
      // The token line is fetched only for permission errors; a supplied source replaces the
      // system's token diagnostics.
      const std::string line = token_line ? token_line() : system::token_diagnostics();
      // A low-integrity run gets a text pointing to the offered AppData\LocalLow folder instead of
      // one naming the path.
      if (system::is_low_integrity(line)) {
        return "Windows запретила запись в выбранное место (код " + code +
               "). Приложение запущено в ограниченном режиме; в окне сохранения выберите предложенную папку "
               "Tessal в AppData\\LocalLow. Если вы выбрали другое место, повторите сохранение в папку внутри "
               "своей учётной записи. Права Windows не менялись.";
      }
      return "Windows запретила запись в выбранную папку (код " + code + "): " + path_text(path) +
             ". Выберите папку внутри своей учётной записи, например «Документы», и повторите сохранение.";
    }
    // An existing target asks for another name and shows its path.
    case IoErrorKind::AlreadyExists:
      return "Файл уже существует: " + path_text(path) + ". Выберите другое имя.";
    case IoErrorKind::NotFound:
    // Not-found and other kinds fall through to the generic text with the rendered I/O error.
    case IoErrorKind::Other:
      break;
  }
  return "Не удалось безопасно сохранить файл " + path_text(path) + ": " + platform::render_io_error(error);
}

std::string describe_wallet_save_error(WalletCoreError error, TokenLineSource token_line) {
  switch (error.kind) {
    // A directory sync failure means the file was written but the folder was not confirmed, so the
    // text tells the user to keep the file.
    case WalletCoreError::Kind::DirectorySync:
      return "Файл сохранён в " + path_text(error.path) + ", но Windows не подтвердила запись каталога: " +
             platform::render_io_error(error.io) + ". Не удаляйте файл и сделайте резервную копию.";
    case WalletCoreError::Kind::Io:
      return describe_write_error(error.path, error.io, token_line);
    case WalletCoreError::Kind::Vault:
    case WalletCoreError::Kind::PortableVault:
    case WalletCoreError::Kind::Backup:
    case WalletCoreError::Kind::NoteStore:
      break;
  }
  // Vault, backup and note store errors share the generic text with the rendered core error.
  return "Не удалось безопасно сохранить файл кошелька: " + render(error);
}

std::string describe_wallet_open_error(WalletCoreError error) {
  // Only not-found and permission-denied I/O get their own wording; any other I/O error ends at
  // the wrong password or damaged file text.
  if (error.kind == WalletCoreError::Kind::Io && error.io.kind == IoErrorKind::NotFound) {
    return "файл кошелька не найден по пути " + path_text(error.path) +
           " — возможно, он перемещён или удалён. Выберите другой файл или смените кошелёк.";
  }
  if (error.kind == WalletCoreError::Kind::Io && error.io.kind == IoErrorKind::PermissionDenied) {
    return "Windows не разрешила прочитать файл кошелька " + path_text(error.path) + " (код " + code_text(error.io) +
           "). Выберите другой файл или смените кошелёк.";
  }
  // A backup for another network profile is reported as genuine but left unopened and unchanged.
  if (error.kind == WalletCoreError::Kind::Backup && error.backup.kind == BackupError::Kind::NoteStore &&
      error.backup.note_store.kind == NoteStoreError::Kind::WrongNetwork) {
    return "Резервная копия подлинная, но относится к другому сетевому профилю. Она не открыта и не изменена; "
           "сохраните исходный файл до появления процедуры миграции.";
  }
  // Checked after the network case, so a wrong-network backup never shows the hash text.
  if (is_hash_failure(error)) return std::string(kHashUnavailableText);
  return "неверный пароль или повреждённый файл кошелька";
}

}  // namespace tessal::commands
