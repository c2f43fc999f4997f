// How the jobs read the outcome of writing a wallet, bundle or note-store
// file: a write whose only failure was the flush of the folder after the
// rename has put the whole new file in place under its final name.
#pragma once

#include "tessal/core/expected.hpp"
#include "tessal/core/wallet_core_error.hpp"

namespace tessal::commands {

// True when the file now holds the new content under its name: the write
// succeeded, or only its folder entry was not confirmed (DirectorySync).
[[nodiscard]] inline bool written_in_place(const Expected<void, WalletCoreError>& written) {
  return written || written.error().kind == WalletCoreError::Kind::DirectorySync;
}

}  // namespace tessal::commands
