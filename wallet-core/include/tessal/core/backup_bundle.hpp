// The backup bundle: one ".tslw" file holding a wallet's sealed seed and its
// encrypted note store, bound together by an HMAC-SHA-384 tag keyed from the
// seed. It shares the magic of the plain wallet file and differs by version.
//
// Version 3, all integers big-endian; n + 144 bytes in all:
//   0 magic "TSLW" | 4 version (3) | 6 sealed seed length (u32, 82)
//   10 note store length n (u32, 1..14,352,518) | 14 sealed seed (82)
//   96 note store (n) | 96 + n HMAC-SHA-384 over bytes 0 .. 96 + n (48)
// MAC key: HKDF-SHA-384, extract(backup MAC salt, seed), expand(backup MAC info, 48).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tessal/core/backup_error.hpp"
#include "tessal/core/bytes.hpp"
#include "tessal/core/expected.hpp"
#include "tessal/core/network_profile.hpp"
#include "tessal/core/note_store_error.hpp"
#include "tessal/core/secure_memory.hpp"
#include "tessal/core/seed_vault.hpp"

namespace tessal {

inline constexpr std::array<std::uint8_t, 4> kBackupBundleMagic{'T', 'S', 'L', 'W'};
inline constexpr std::uint16_t kBackupBundleVersion = 3;
inline constexpr std::size_t kBackupBundleHeaderBytes = 14;
inline constexpr std::size_t kBackupBundleTagBytes = 48;
inline constexpr std::size_t kBackupBundleOverheadBytes =
    kBackupBundleHeaderBytes + kSealedSeedBytes + kBackupBundleTagBytes;
inline constexpr std::size_t kBackupBundleMaxNoteStoreBytes = 14'352'518;
inline constexpr std::size_t kBackupBundleMaxBytes = kBackupBundleOverheadBytes + kBackupBundleMaxNoteStoreBytes;
static_assert(kBackupBundleOverheadBytes == 144 && kBackupBundleMaxBytes == 14'352'662);

using BackupMacKey = SecretArray<48>;

// What an opened bundle holds; it becomes the opened wallet unchanged. The
// seed wipes itself when released; the two byte fields are ciphertext.
struct OpenedBackupBundle {
  EncryptedWalletSeed sealed_seed{};
  std::vector<std::uint8_t> note_store;
  WalletSeed seed;
};

// True for at least six bytes starting with "TSLW" and the version bytes 0x00 0x03;
// nothing else is examined.
[[nodiscard]] bool is_backup_bundle(ByteView bytes) noexcept;

// Seals the seed afresh under `password` (12..1024 bytes) and binds it to the
// note store, which must open with this seed and network. One Argon2id run.
[[nodiscard]] Expected<std::vector<std::uint8_t>, BackupError> create_backup_bundle(const WalletSeed& seed,
                                                                                    ByteView password,
                                                                                    const NetworkProfileId& network,
                                                                                    ByteView note_store);

// Checks the layout, unseals the seed (a wrong password ends there), checks
// the tag, then opens the note store with the seed and network. One Argon2id run.
[[nodiscard]] Expected<OpenedBackupBundle, BackupError> open_backup_bundle(ByteView bytes, ByteView password,
                                                                           const NetworkProfileId& network);

// The 48-byte MAC key of a seed (MacUnavailable when the expansion refuses).
[[nodiscard]] Expected<BackupMacKey, BackupError> derive_backup_mac_key(const WalletSeed& seed) noexcept;

// Zeros the key with stores the optimiser may not remove.
void wipe_backup_mac_key(BackupMacKey& key) noexcept;

// The note store's container check, then a full opening with the seed and
// network; the notes so opened are wiped and dropped.
[[nodiscard]] Expected<void, NoteStoreError> check_bundled_note_store(const WalletSeed& seed,
                                                                      const NetworkProfileId& network,
                                                                      ByteView note_store) noexcept;

}  // namespace tessal
