/*
 * Renders a WalletCoreError as one line of text. I/O errors name the failed action, the path and
 * the I/O error, and each other kind prefixes the rendering of its nested error.
 */
#include "tessal/core/wallet_core_error.hpp"

#include "tessal/platform/path_text.hpp"

namespace tessal {

// Each context maps to the phrase that follows "cannot". A value outside the enumerators gives an
// empty phrase.
std::string_view context_phrase(WalletIoContext context) noexcept {
  switch (context) {
    case WalletIoContext::OpenEncryptedWalletFile: return "open encrypted wallet file";
    case WalletIoContext::ReadEncryptedWalletFile: return "read encrypted wallet file";
    case WalletIoContext::CreateAtomicWalletFile: return "create atomic wallet file";
    case WalletIoContext::WriteEncryptedWalletFile: return "write encrypted wallet file";
    case WalletIoContext::SyncEncryptedWalletFile: return "sync encrypted wallet file";
    case WalletIoContext::CommitEncryptedWalletFile: return "commit encrypted wallet file";
    case WalletIoContext::CreateTemporaryEncryptedWalletFile: return "create temporary encrypted wallet file";
    case WalletIoContext::CreateWithoutReplacing:
      return "create encrypted wallet file without replacing existing data";
    case WalletIoContext::SyncCreatedEncryptedWalletFile: return "sync created encrypted wallet file";
    case WalletIoContext::CheckEncryptedWalletNoteStore: return "check encrypted wallet note store";
    case WalletIoContext::ResolveWalletFilePath: return "resolve wallet file path";
    case WalletIoContext::ResolveWalletBackupPath: return "resolve wallet backup path";
  }
  return {};
}

std::string render(const WalletCoreError& error) {
  using Kind = WalletCoreError::Kind;
  switch (error.kind) {
    case Kind::Vault: return "wallet vault failed: " + render_vault(error.vault);
    case Kind::PortableVault: return "portable wallet vault failed: " + render_portable(error.vault);
    case Kind::Backup: return "wallet backup failed: " + render(error.backup);
    case Kind::NoteStore: return "wallet note store failed: " + render(error.note_store);
    // Here the new content is already in place; only the directory sync after it failed, and the
    // message says so.
    case Kind::DirectorySync:
      return "wallet file was replaced at " + platform::path_display_text(error.path) +
             ", but syncing its directory failed: " + platform::render_io_error(error.io);
    case Kind::Io:
      // For example ResolveWalletFilePath renders as "cannot resolve wallet file path at <path>:
      // <io error>".
      return "cannot " + std::string(context_phrase(error.context)) + " at " +
             platform::path_display_text(error.path) + ": " + platform::render_io_error(error.io);
  }
  // A kind outside the enumerators renders as an empty string.
  return {};
}

}  // namespace tessal
