// Steps shared by the wallet-file operations.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "tessal/core/wallet_file_ops.hpp"

namespace tessal::wallet_file_ops {

// Opens the bytes of a wallet file: a backup bundle when its first six bytes
// say so, otherwise a plain sealed seed.
[[nodiscard]] Expected<OpenedWallet, WalletCoreError> open_wallet_bytes(const std::vector<std::uint8_t>& bytes,
                                                                        ByteView password,
                                                                        const NetworkProfileId& network);

// The note store a new bundle carries: the file at `note_store_file`, opened
// and sealed afresh, when it exists; otherwise a checked copy of `carried`
// when there is one; otherwise a new empty store.
[[nodiscard]] Expected<std::vector<std::uint8_t>, WalletCoreError> note_store_for_bundle(
    const std::filesystem::path& note_store_file, const WalletSeed& seed, const NetworkProfileId& network,
    const std::optional<std::vector<std::uint8_t>>& carried);

}  // namespace tessal::wallet_file_ops
