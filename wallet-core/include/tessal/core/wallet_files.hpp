// The four file primitives under every wallet file, backup bundle and note
// store: a size-limited whole-file read, an atomic replace, a create-new that
// never replaces anything, and the name of a wallet's note-store file. They
// know nothing of the formats they carry; the callers choose the limits.
//
// Temporary files beside a target ("." + name + "." + six letters or digits
// for a replace, ".tmp" + six for a create) may remain after a crash; the
// target itself then holds its old or its complete new content, never a mix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "tessal/core/bytes.hpp"
#include "tessal/core/expected.hpp"
#include "tessal/core/wallet_core_error.hpp"

namespace tessal {

// Read limits of the callers.
inline constexpr std::size_t kSealedSeedReadLimit = 82;
inline constexpr std::size_t kBackupBundleReadLimit = 14'352'662;
inline constexpr std::size_t kNoteStoreReadLimit = 14'352'518;

// The whole file when it has at most `limit` bytes, otherwise exactly its
// first limit + 1 bytes (callers reject those as too large). Reads to the end
// of the file, so one that grew since it was opened is read whole (up to
// limit + 1 bytes), but its buffer starts at the open file's length, not at
// the limit. A limit whose successor does not fit, or a buffer that cannot be
// had, is PortableVault(AllocationFailed); a failed length query is a read
// failure.
[[nodiscard]] Expected<std::vector<std::uint8_t>, WalletCoreError> read_file_limited(
    const std::filesystem::path& path, std::size_t limit);

// Afterwards the file at `path` holds exactly `bytes`; before, its old
// content (or nothing). The new content is flushed to the device before it
// appears under the name, and the folder is flushed after the rename: a
// failure of that last flush is DirectorySync (the file is already replaced).
[[nodiscard]] Expected<void, WalletCoreError> replace_file_atomic(const std::filesystem::path& path, ByteView bytes);

// Creates the file at `path` with exactly `bytes`; an existing file is never
// replaced or changed (Io, kind AlreadyExists, and no temporary file left).
// DirectorySync as for replace_file_atomic.
[[nodiscard]] Expected<void, WalletCoreError> create_file_exclusive(const std::filesystem::path& path,
                                                                    ByteView bytes);

// The wallet path with ".notes-v1" appended to its whole text.
[[nodiscard]] std::filesystem::path note_store_path(const std::filesystem::path& wallet_path);

}  // namespace tessal
