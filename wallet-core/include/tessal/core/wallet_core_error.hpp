// The error of the wallet-file primitives and of the wallet-file operations.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "tessal/core/backup_error.hpp"
#include "tessal/core/note_store_error.hpp"
#include "tessal/core/seed_vault.hpp"
#include "tessal/platform/io_error.hpp"

namespace tessal {

// The step that failed, carried by WalletCoreError::Kind::Io. The same phrases
// serve wallet files, backup bundles and note stores alike.
enum class WalletIoContext : std::uint8_t {
  OpenEncryptedWalletFile,
  ReadEncryptedWalletFile,
  CreateAtomicWalletFile,
  WriteEncryptedWalletFile,
  SyncEncryptedWalletFile,
  CommitEncryptedWalletFile,
  CreateTemporaryEncryptedWalletFile,
  CreateWithoutReplacing,
  SyncCreatedEncryptedWalletFile,
  CheckEncryptedWalletNoteStore,
  ResolveWalletFilePath,
  ResolveWalletBackupPath,
};

// The fixed phrase of a context, as it appears in "cannot {} at {}: {}".
[[nodiscard]] std::string_view context_phrase(WalletIoContext context) noexcept;

struct WalletCoreError {
  // Declaration order is part of the contract.
  enum class Kind : std::uint8_t {
    Vault,          // vault; no operation raises it
    PortableVault,  // vault
    Backup,         // backup
    NoteStore,      // note_store
    DirectorySync,  // path, io: the file was written, its folder entry not confirmed
    Io,             // path, context, io
  };

  Kind kind{};
  SeedVaultError vault{};
  BackupError backup{};
  NoteStoreError note_store{};
  std::filesystem::path path;
  WalletIoContext context{};
  platform::IoError io{};

  [[nodiscard]] static WalletCoreError of_portable_vault(const SeedVaultError& error) {
    WalletCoreError result;
    result.kind = Kind::PortableVault;
    result.vault = error;
    return result;
  }
  [[nodiscard]] static WalletCoreError of_backup(const BackupError& error) {
    WalletCoreError result;
    result.kind = Kind::Backup;
    result.backup = error;
    return result;
  }
  [[nodiscard]] static WalletCoreError of_note_store(const NoteStoreError& error) {
    WalletCoreError result;
    result.kind = Kind::NoteStore;
    result.note_store = error;
    return result;
  }
  [[nodiscard]] static WalletCoreError of_io(const std::filesystem::path& path, WalletIoContext context,
                                             const platform::IoError& error) {
    WalletCoreError result;
    result.kind = Kind::Io;
    result.path = path;
    result.context = context;
    result.io = error;
    return result;
  }
  [[nodiscard]] static WalletCoreError of_directory_sync(const std::filesystem::path& path,
                                                         const platform::IoError& error) {
    WalletCoreError result;
    result.kind = Kind::DirectorySync;
    result.path = path;
    result.io = error;
    return result;
  }

  friend bool operator==(const WalletCoreError&, const WalletCoreError&) = default;
};

// The error's English text; paths are shown with ill-formed parts replaced by U+FFFD.
[[nodiscard]] std::string render(const WalletCoreError& error);

}  // namespace tessal
