/*
 * Pins the user-facing texts built from platform and wallet errors. Write errors are described by
 * error kind and by a process token line supplied through a callable, so the same EACCES reads
 * differently for the low and the medium token lines. Save errors are chosen by WalletCoreError
 * variant. Open errors follow a fixed precedence, in which the same inner error can map to its own
 * text or to the generic one depending on where it sits.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "tessal/commands/error_texts.hpp"
#include "tessal/system/token_diagnostics.hpp"

namespace tessal::commands {
namespace {

using platform::IoError;
using platform::IoErrorKind;

// Token lines handed to describe_write_error as a TokenLineSource; only the low one switches
// EACCES to the text that leaves out the path.
std::string low_token() { return system::format_token_line({false, false, 0x1000, 0}); }
std::string medium_token() { return system::format_token_line({false, false, 0x2000, 0}); }

const std::filesystem::path kPath = "/srv/Program Files/w.tslw";

// Each known kind has its own text. With no OS code, the code is shown as unknown, and any other
// code, such as EBUSY, falls back to a generic prefix plus the rendered I/O error.
TEST(DescribeWriteError, ByKind) {
  const struct {
    IoError error;
    TokenLineSource token;
    std::string expected;
  } cases[] = {
      {platform::io_error_from_os_code(EACCES), medium_token,
       "Windows запретила запись в выбранную папку (код 13): /srv/Program Files/w.tslw. Выберите папку внутри своей "
       "учётной записи, например «Документы», и повторите сохранение."},
      {platform::io_error_from_os_code(EACCES), low_token,
       "Windows запретила запись в выбранное место (код 13). Приложение запущено в ограниченном режиме; в окне "
       "сохранения выберите предложенную папку Tessal в AppData\\LocalLow. Если вы выбрали другое место, повторите "
       "сохранение в папку внутри своей учётной записи. Права Windows не менялись."},
      {platform::io_error_without_code(IoErrorKind::PermissionDenied, "denied"), medium_token,
       "Windows запретила запись в выбранную папку (код неизвестен): /srv/Program Files/w.tslw. Выберите папку "
       "внутри своей учётной записи, например «Документы», и повторите сохранение."},
      {platform::io_error_from_os_code(EEXIST), medium_token,
       "Файл уже существует: /srv/Program Files/w.tslw. Выберите другое имя."},
      {platform::io_error_from_os_code(EBUSY), medium_token,
       "Не удалось безопасно сохранить файл /srv/Program Files/w.tslw: " +
           platform::render_io_error(platform::io_error_from_os_code(EBUSY))},
  };
  for (const auto& row : cases) EXPECT_EQ(describe_write_error(kPath, row.error, row.token), row.expected);
  // The fallback text must hold the OS code, 16 for EBUSY here.
  EXPECT_NE(cases[4].expected.find(" (os error 16)"), std::string::npos);
}

TEST(DescribeWriteError, PathsThatAreNotUnicodeShowReplacementCharacters) {
  const std::string text = describe_write_error("/w/a\xff.tslw", platform::io_error_from_os_code(EEXIST), medium_token);
  // The invalid byte 0xFF becomes the UTF-8 replacement character EF BF BD instead of breaking the
  // text.
  EXPECT_EQ(text, "Файл уже существует: /w/a\xef\xbf\xbd.tslw. Выберите другое имя.");
}

TEST(DescribeWalletSaveError, ByVariant) {
  const auto sync = WalletCoreError::of_directory_sync(kPath, platform::io_error_from_os_code(EIO));
  // A failed folder sync after the save says the file exists and must be kept.
  EXPECT_EQ(describe_wallet_save_error(sync, medium_token),
            "Файл сохранён в /srv/Program Files/w.tslw, но Windows не подтвердила запись каталога: " +
                platform::render_io_error(platform::io_error_from_os_code(EIO)) +
                ". Не удаляйте файл и сделайте резервную копию.");

  const auto io = WalletCoreError::of_io(kPath, WalletIoContext::CreateWithoutReplacing,
                                         platform::io_error_from_os_code(EEXIST));
  // An I/O error while creating without replacing reuses the write-error text for an existing
  // file.
  EXPECT_EQ(describe_wallet_save_error(io, medium_token), "Файл уже существует: /srv/Program Files/w.tslw. Выберите другое имя.");

  const auto vault = WalletCoreError::of_portable_vault({SeedVaultError::Kind::RandomUnavailable});
  // Other vault errors get a generic prefix plus the vault error's own rendering.
  EXPECT_EQ(describe_wallet_save_error(vault, medium_token),
            "Не удалось безопасно сохранить файл кошелька: " + render(vault));
}

// A missing file or a missing folder (ENOENT, ENOTDIR) both give the not-found text with the path;
// EACCES gives the read-permission text with code 13.
TEST(DescribeWalletOpenError, InOrder) {
  // WrongNetwork has its own text only inside a backup; coming straight from the note store, it
  // falls to the generic text.
  NoteStoreError wrong_network{};
  wrong_network.kind = NoteStoreError::Kind::WrongNetwork;
  NoteStoreError damaged{};
  damaged.kind = NoteStoreError::Kind::CommitmentMismatch;
  NoteStoreError unhashed{};
  unhashed.kind = NoteStoreError::Kind::HashUnavailable;
  // Hash failures map to the library's own text, inside a backup or not, instead of blaming the
  // password or the file.
  const std::string hash_text = std::string(kHashUnavailableText);
  // Every other open failure, a read error included, ends here.
  const std::string generic = "неверный пароль или повреждённый файл кошелька";
  const struct {
    WalletCoreError error;
    std::string expected;
  } cases[] = {
      {WalletCoreError::of_io("/w/gone.tslw", WalletIoContext::OpenEncryptedWalletFile,
                              platform::io_error_from_os_code(ENOENT)),
       "файл кошелька не найден по пути /w/gone.tslw — возможно, он перемещён или удалён. Выберите другой файл или "
       "смените кошелёк."},
      {WalletCoreError::of_io("/w/no/dir.tslw", WalletIoContext::OpenEncryptedWalletFile,
                              platform::io_error_from_os_code(ENOTDIR)),
       "файл кошелька не найден по пути /w/no/dir.tslw — возможно, он перемещён или удалён. Выберите другой файл или "
       "смените кошелёк."},
      {WalletCoreError::of_io("/w/locked.tslw", WalletIoContext::OpenEncryptedWalletFile,
                              platform::io_error_from_os_code(EACCES)),
       "Windows не разрешила прочитать файл кошелька /w/locked.tslw (код 13). Выберите другой файл или смените "
       "кошелёк."},
      {WalletCoreError::of_backup(BackupError::of_note_store(wrong_network)),
       "Резервная копия подлинная, но относится к другому сетевому профилю. Она не открыта и не изменена; сохраните "
       "исходный файл до появления процедуры миграции."},
      {WalletCoreError::of_backup(BackupError::of_note_store(damaged)), generic},
      {WalletCoreError::of_backup(BackupError::of(BackupError::Kind::AuthenticationFailed)), generic},
      {WalletCoreError::of_note_store(wrong_network), generic},
      // The library could not hash: not the user's password, not the file.
      {WalletCoreError::of_backup(BackupError::of_note_store(unhashed)), hash_text},
      {WalletCoreError::of_note_store(unhashed), hash_text},
      {WalletCoreError::of_portable_vault({SeedVaultError::Kind::WrongPasswordOrCorrupt}), generic},
      {WalletCoreError::of_portable_vault({SeedVaultError::Kind::InvalidLength, 83, 82}), generic},
      {WalletCoreError::of_io("/w/a.tslw", WalletIoContext::ReadEncryptedWalletFile,
                              platform::io_error_from_os_code(EIO)),
       generic},
  };
  for (const auto& row : cases) EXPECT_EQ(describe_wallet_open_error(row.error), row.expected);
  // Pins the exact UTF-8 byte length of the wrong-network text, so any edit to it fails here too.
  EXPECT_EQ(cases[3].expected.size(), 283u);
}

}  // namespace
}  // namespace tessal::commands
