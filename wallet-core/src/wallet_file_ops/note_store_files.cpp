// The note-store file beside a wallet, and the note store a new bundle carries.
#include "tessal/core/note_store.hpp"
#include "tessal/core/wallet_file_ops.hpp"
#include "tessal/core/wallet_files.hpp"
#include "tessal/platform/files.hpp"
#include "wallet_file_ops/wallet_file_steps.hpp"

namespace tessal {
namespace {

// Checks the container framing of raw note-store bytes, turning a failure into a note-store
// WalletCoreError.
Expected<NoteStoreContainer, WalletCoreError> checked_container(ByteView bytes) {
  auto container = check_note_store_container(bytes);
  if (!container) return fail(WalletCoreError::of_note_store(container.error()));
  return std::move(*container);
}

}  // namespace

namespace wallet_file_ops {

Expected<std::vector<std::uint8_t>, WalletCoreError> note_store_for_bundle(
    const std::filesystem::path& note_store_file, const WalletSeed& seed, const NetworkProfileId& network,
    const std::optional<std::vector<std::uint8_t>>& carried) {
  // A failed existence check is an I/O error, not a missing file, so an unreadable location never
  // silently falls back to the carried copy.
  auto existence = platform::file_existence(note_store_file);
  if (!existence) {
    return fail(WalletCoreError::of_io(note_store_file, WalletIoContext::CheckEncryptedWalletNoteStore,
                                       existence.error()));
  }
  if (*existence == platform::Existence::Exists) {
    // The file beside the wallet wins over any carried copy. It must open under this seed and
    // network and is resealed from its notes, range and cursor.
    auto current = read_note_store_file(note_store_file, seed, network);
    if (!current) return fail(current.error());
    auto sealed = seal_note_store(seed, network, current->notes, current->range, current->cursor);
    // The opened notes are wiped before the seal result is checked, so they are wiped whether
    // sealing worked or not.
    wipe_note_slice(current->notes);
    if (!sealed) return fail(WalletCoreError::of_note_store(sealed.error()));
    return std::move(*sealed);
  }
  if (carried) {
    // The carried bytes pass only the container check and are returned as they are, not resealed.
    auto container = checked_container(*carried);
    if (!container) return fail(container.error());
    return std::vector<std::uint8_t>(container->bytes().begin(), container->bytes().end());
  }
  // With neither source, the bundle carries a new store with no notes, sealed by the notes-only
  // sealer.
  auto empty = seal_note_store_notes_only(seed, network, {});
  if (!empty) return fail(WalletCoreError::of_note_store(empty.error()));
  return std::move(*empty);
}

}  // namespace wallet_file_ops

// Seals an empty notes-only store and creates the file without replacing one already at path.
Expected<void, WalletCoreError> create_empty_note_store_file(const std::filesystem::path& path,
                                                             const WalletSeed& seed, const NetworkProfileId& network) {
  auto sealed = seal_note_store_notes_only(seed, network, {});
  if (!sealed) return fail(WalletCoreError::of_note_store(sealed.error()));
  return create_file_exclusive(path, *sealed);
}

// Unlike the carried path in note_store_for_bundle, this opens the carried store under this seed
// and network, so a store that does not open is refused. The notes are wiped at once, and the
// original container bytes, not a reseal, are written.
Expected<void, WalletCoreError> restore_note_store_from_backup(const std::filesystem::path& path,
                                                               const WalletSeed& seed,
                                                               const NetworkProfileId& network,
                                                               ByteView carried_note_store) {
  auto container = checked_container(carried_note_store);
  if (!container) return fail(container.error());
  auto notes = open_note_store_notes_only(*container, seed, network);
  if (!notes) return fail(WalletCoreError::of_note_store(notes.error()));
  wipe_note_slice(*notes);
  return create_file_exclusive(path, container->bytes());
}

// Reads at most kNoteStoreReadLimit bytes, checks the container, then opens it with the seed and
// network. The caller owns the opened notes.
Expected<OpenedNoteStore, WalletCoreError> read_note_store_file(const std::filesystem::path& path,
                                                                const WalletSeed& seed,
                                                                const NetworkProfileId& network) {
  auto bytes = read_file_limited(path, kNoteStoreReadLimit);
  if (!bytes) return fail(bytes.error());
  auto container = checked_container(*bytes);
  if (!container) return fail(container.error());
  auto opened = open_note_store(*container, seed, network);
  if (!opened) return fail(WalletCoreError::of_note_store(opened.error()));
  return std::move(*opened);
}

// Seals the given notes with the optional range and cursor and swaps them in with
// replace_file_atomic, which keeps the old content in place until the rename.
Expected<void, WalletCoreError> replace_note_store_file(const std::filesystem::path& path, const WalletSeed& seed,
                                                        const NetworkProfileId& network,
                                                        std::span<const PrivateNote> notes,
                                                        const std::optional<SubaddressRange>& range,
                                                        const std::optional<ScanCursor>& cursor) {
  auto sealed = seal_note_store(seed, network, notes, range, cursor);
  if (!sealed) return fail(WalletCoreError::of_note_store(sealed.error()));
  return replace_file_atomic(path, *sealed);
}

}  // namespace tessal
