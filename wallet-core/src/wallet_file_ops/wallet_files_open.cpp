// Opening, creating and re-sealing wallet files.
#include <algorithm>

#include "tessal/core/backup_bundle.hpp"
#include "tessal/core/wallet_file_ops.hpp"
#include "tessal/core/wallet_files.hpp"
#include "tessal/platform/files.hpp"
#include "wallet_file_ops/wallet_file_steps.hpp"

namespace tessal {
namespace wallet_file_ops {

// The backup check on the bytes picks the path. Only the bundle path fills carried_note_store,
// which change_wallet_file_password uses to tell the two formats apart.
Expected<OpenedWallet, WalletCoreError> open_wallet_bytes(const std::vector<std::uint8_t>& bytes, ByteView password,
                                                          const NetworkProfileId& network) {
  if (is_backup_bundle(bytes)) {
    auto bundle = open_backup_bundle(bytes, password, network);
    if (!bundle) return fail(WalletCoreError::of_backup(bundle.error()));
    return OpenedWallet{bundle->sealed_seed, std::move(bundle->note_store), std::move(bundle->seed)};
  }
  // Not a bundle: the bytes must unseal as a plain seed under the password, or the portable-vault
  // error is returned.
  auto seed = unseal_wallet_seed(bytes, password);
  if (!seed) return fail(WalletCoreError::of_portable_vault(seed.error()));
  OpenedWallet opened;
  std::copy(bytes.begin(), bytes.end(), opened.sealed_seed.begin());  // exactly 82 bytes once unsealed
  opened.seed = std::move(*seed);
  return opened;
}

}  // namespace wallet_file_ops

namespace {

// A plain file: read it again, unseal it with the current password, seal the
// seed under the new one and swap the file.
Expected<void, WalletCoreError> reseal_plain_file(const std::filesystem::path& canonical, ByteView current_password,
                                                  ByteView new_password) {
  // The path is resolved again here, and the file is read with the sealed-seed limit, since a
  // plain file holds only a sealed seed.
  auto resolved = platform::canonical_path(canonical);
  if (!resolved) {
    return fail(WalletCoreError::of_io(canonical, WalletIoContext::ResolveWalletFilePath, resolved.error()));
  }
  auto bytes = read_file_limited(*resolved, kSealedSeedReadLimit);
  if (!bytes) return fail(bytes.error());
  // Unsealing again with the current password works from these freshly read bytes rather than from
  // the seed the caller opened.
  auto seed = unseal_wallet_seed(*bytes, current_password);
  if (!seed) return fail(WalletCoreError::of_portable_vault(seed.error()));
  auto sealed = seal_wallet_seed(*seed, new_password);
  if (!sealed) return fail(WalletCoreError::of_portable_vault(sealed.error()));
  // The swap leaves the old file whole until the rename, so a failure before it leaves the current
  // password in force.
  return replace_file_atomic(*resolved, *sealed);
}

// A bundle: choose its note store, prove the new password with a seal and an
// unseal, build the new bundle and swap the file.
Expected<void, WalletCoreError> reseal_bundle_file(const std::filesystem::path& canonical, const OpenedWallet& wallet,
                                                   ByteView new_password, const NetworkProfileId& network) {
  // The note store comes from the wallet's .notes-v1 file when present, else the one the bundle
  // carried, else an empty one.
  auto note_store = wallet_file_ops::note_store_for_bundle(note_store_path(canonical), wallet.seed, network,
                                                           wallet.carried_note_store);
  if (!note_store) return fail(note_store.error());
  auto sealed = seal_wallet_seed(wallet.seed, new_password);
  if (!sealed) return fail(WalletCoreError::of_portable_vault(sealed.error()));
  auto seed = unseal_wallet_seed(*sealed, new_password);
  if (!seed) return fail(WalletCoreError::of_portable_vault(seed.error()));
  // The bundle is built from the seed that round-tripped through the new password, not from the
  // caller's copy.
  auto bundle = create_backup_bundle(*seed, new_password, network, *note_store);
  if (!bundle) return fail(WalletCoreError::of_backup(bundle.error()));
  return replace_file_atomic(canonical, *bundle);
}

}  // namespace

Expected<OpenedWallet, WalletCoreError> open_wallet_file(const std::filesystem::path& path, ByteView password,
                                                         const NetworkProfileId& network) {
  // The bundle limit is used because the file may hold either format.
  auto bytes = read_file_limited(path, kBackupBundleReadLimit);
  if (!bytes) return fail(bytes.error());
  return wallet_file_ops::open_wallet_bytes(*bytes, password, network);
}

Expected<void, WalletCoreError> write_new_wallet_file(const std::filesystem::path& path, const WalletSeed& seed,
                                                      ByteView password) {
  auto sealed = seal_wallet_seed(seed, password);
  if (!sealed) return fail(WalletCoreError::of_portable_vault(sealed.error()));
  // The file is created without replacing an existing file at path.
  return create_file_exclusive(path, *sealed);
}

Expected<void, WalletCoreError> change_wallet_file_password(const std::filesystem::path& path,
                                                            ByteView current_password, ByteView new_password,
                                                            const NetworkProfileId& network) {
  // Everything after this works on the resolved path, so the read, the note-store path and the
  // replaced file all refer to one file.
  auto canonical = platform::canonical_path(path);
  if (!canonical) return fail(WalletCoreError::of_io(path, WalletIoContext::ResolveWalletBackupPath, canonical.error()));
  // Opening with the current password checks it before anything is written.
  auto wallet = open_wallet_file(*canonical, current_password, network);
  if (!wallet) return fail(wallet.error());
  // A missing carried note store marks a plain sealed-seed file.
  if (!wallet->carried_note_store) return reseal_plain_file(*canonical, current_password, new_password);
  return reseal_bundle_file(*canonical, *wallet, new_password, network);
}

}  // namespace tessal
