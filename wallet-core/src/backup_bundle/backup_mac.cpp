// The bundle's MAC key and the check of the note store it carries.
#include "tessal/core/backup_bundle.hpp"
#include "tessal/core/encrypted_note_store.hpp"
#include "tessal/core/labels.hpp"
#include "tessal/crypto/hkdf.hpp"

namespace tessal {

// Runs HKDF-SHA384 extract with a fixed salt label over the seed bytes, then expands under a fixed
// info label to fill the key; every library failure collapses to MacUnavailable.
Expected<BackupMacKey, BackupError> derive_backup_mac_key(const WalletSeed& seed) noexcept {
  const auto unavailable = BackupError::of(BackupError::Kind::MacUnavailable);
  auto prk = crypto::hkdf_extract(crypto::HkdfHash::Sha384, as_bytes(labels::kBackupMacSalt), seed.bytes());
  if (!prk) return fail(unavailable);
  BackupMacKey key;
  if (!crypto::hkdf_expand(*prk, as_bytes(labels::kBackupMacInfo), key.bytes())) return fail(unavailable);
  return key;
}

void wipe_backup_mac_key(BackupMacKey& key) noexcept { key.wipe(); }

// Proves the store opens under this seed and network. The decrypted notes are wiped at once, since
// only success or failure is returned.
Expected<void, NoteStoreError> check_bundled_note_store(const WalletSeed& seed, const NetworkProfileId& network,
                                                        ByteView note_store) noexcept {
  auto container = check_note_store_container(note_store);
  if (!container) return fail(container.error());
  auto opened = open_note_store(*container, seed, network);
  if (!opened) return fail(opened.error());
  wipe_note_slice(opened->notes);
  return {};
}

}  // namespace tessal
