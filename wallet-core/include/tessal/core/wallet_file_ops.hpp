// Complete operations on wallet files (".tslw": a plain 82-byte sealed seed or
// a backup bundle, told apart by their first six bytes) and on the note-store
// file beside each wallet (its path plus ".notes-v1", see note_store_path).
//
// Each combines the sealed seed, the file primitives, the backup bundle and
// the encrypted note store; every failure is a WalletCoreError: seed-vault
// errors as PortableVault, bundle errors as Backup, note-store errors as
// NoteStore, and the primitives' own errors unchanged. No operation leaves a
// partly written file. The callers run them one at a time (the wallet gate).
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "tessal/core/bytes.hpp"
#include "tessal/core/encrypted_note_store.hpp"
#include "tessal/core/expected.hpp"
#include "tessal/core/network_profile.hpp"
#include "tessal/core/private_note.hpp"
#include "tessal/core/seed_vault.hpp"
#include "tessal/core/wallet_core_error.hpp"

namespace tessal {

// An opened wallet file. The carried note store is present only for a backup
// bundle, and has already been shown to open with this seed and network. The
// seed wipes itself when released; the byte fields are ciphertext.
struct OpenedWallet {
  EncryptedWalletSeed sealed_seed{};
  std::optional<std::vector<std::uint8_t>> carried_note_store;
  WalletSeed seed;
};

// Reads and opens a wallet file; the path is used as given. One Argon2id run.
[[nodiscard]] Expected<OpenedWallet, WalletCoreError> open_wallet_file(const std::filesystem::path& path,
                                                                       ByteView password,
                                                                       const NetworkProfileId& network);

// Seals the seed into a new plain wallet file; an existing file is never replaced.
[[nodiscard]] Expected<void, WalletCoreError> write_new_wallet_file(const std::filesystem::path& path,
                                                                    const WalletSeed& seed, ByteView password);

// Re-seals the wallet under `new_password`, replacing the file atomically. A
// plain file stays plain (three Argon2id runs); a bundle stays a bundle and
// carries the note store found beside it when there is one, else its own
// (four runs). A wrong current password or a new one that cannot seal writes nothing.
[[nodiscard]] Expected<void, WalletCoreError> change_wallet_file_password(const std::filesystem::path& path,
                                                                          ByteView current_password,
                                                                          ByteView new_password,
                                                                          const NetworkProfileId& network);

// Writes a new backup bundle at `destination`, sealed with the password that
// opens the source, carrying the note store at `note_store_file` when it
// exists, else the source bundle's own, else an empty one. An existing
// destination is never replaced (Io, kind AlreadyExists, after the sealing).
[[nodiscard]] Expected<void, WalletCoreError> write_backup_bundle_file(const std::filesystem::path& source,
                                                                       std::filesystem::path note_store_file,
                                                                       const std::filesystem::path& destination,
                                                                       ByteView password,
                                                                       const NetworkProfileId& network);

// A new empty note store (no range, no cursor); an existing one stays
// untouched and gives Io with kind AlreadyExists.
[[nodiscard]] Expected<void, WalletCoreError> create_empty_note_store_file(const std::filesystem::path& path,
                                                                           const WalletSeed& seed,
                                                                           const NetworkProfileId& network);

// Checks that the note store carried by a bundle opens with the seed and
// network, then writes exactly those bytes to a new file.
[[nodiscard]] Expected<void, WalletCoreError> restore_note_store_from_backup(const std::filesystem::path& path,
                                                                             const WalletSeed& seed,
                                                                             const NetworkProfileId& network,
                                                                             ByteView carried_note_store);

[[nodiscard]] Expected<OpenedNoteStore, WalletCoreError> read_note_store_file(const std::filesystem::path& path,
                                                                              const WalletSeed& seed,
                                                                              const NetworkProfileId& network);

// Seals the notes (newest format) and replaces the file atomically.
[[nodiscard]] Expected<void, WalletCoreError> replace_note_store_file(const std::filesystem::path& path,
                                                                      const WalletSeed& seed,
                                                                      const NetworkProfileId& network,
                                                                      std::span<const PrivateNote> notes,
                                                                      const std::optional<SubaddressRange>& range,
                                                                      const std::optional<ScanCursor>& cursor);

}  // namespace tessal
