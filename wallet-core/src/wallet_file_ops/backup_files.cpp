// Writing a backup bundle of a wallet file.
#include "tessal/core/backup_bundle.hpp"
#include "tessal/core/wallet_file_ops.hpp"
#include "tessal/core/wallet_files.hpp"
#include "wallet_file_ops/wallet_file_steps.hpp"

namespace tessal {

// Reads the source, which may be a plain sealed seed or a bundle, and opens it with the password.
// It picks the note store in note_store_for_bundle's order and builds a new bundle under the same
// password and network. The result goes through create_file_exclusive, which creates the
// destination without replacing an existing file.
Expected<void, WalletCoreError> write_backup_bundle_file(const std::filesystem::path& source,
                                                         std::filesystem::path note_store_file,
                                                         const std::filesystem::path& destination, ByteView password,
                                                         const NetworkProfileId& network) {
  auto bytes = read_file_limited(source, kBackupBundleReadLimit);
  if (!bytes) return fail(bytes.error());
  auto wallet = wallet_file_ops::open_wallet_bytes(*bytes, password, network);
  if (!wallet) return fail(wallet.error());
  auto note_store =
      wallet_file_ops::note_store_for_bundle(note_store_file, wallet->seed, network, wallet->carried_note_store);
  if (!note_store) return fail(note_store.error());
  auto bundle = create_backup_bundle(wallet->seed, password, network, *note_store);
  // Bundle failures are wrapped as backup errors.
  if (!bundle) return fail(WalletCoreError::of_backup(bundle.error()));
  return create_file_exclusive(destination, *bundle);
}

}  // namespace tessal
