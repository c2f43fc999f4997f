#include "tessal/core/wallet_files.hpp"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "tessal/platform/files.hpp"
#include "wallet_files/temporary_names.hpp"

namespace tessal {
namespace {

using platform::File;
using platform::IoError;
using platform::IoErrorKind;

constexpr std::string_view kNoFileName = "path has no file name";
constexpr std::string_view kNoteStoreSuffix = ".notes-v1";

struct TemporaryFile {
  std::filesystem::path path;
  File file;
};

// Creates a new file named `prefix` + six random characters in `folder`,
// drawing another name on each collision. When every attempt collides, the
// last AlreadyExists error is returned. The prefix stays a native path, so a
// name that is not ASCII keeps its characters on Windows too.
Expected<TemporaryFile, IoError> create_temporary(const std::filesystem::path& folder,
                                                  const std::filesystem::path& prefix) {
  IoError last_error = platform::io_error_from_os_code(0);
  for (int attempt = 0; attempt < wallet_files::kTemporaryNameAttempts; ++attempt) {
    auto suffix = wallet_files::random_temporary_name("");
    if (!suffix) return fail(suffix.error());
    std::filesystem::path path = folder / prefix;
    path += *suffix;
    auto file = File::create_new(path);
    if (file) return TemporaryFile{std::move(path), std::move(*file)};
    if (file.error().kind != IoErrorKind::AlreadyExists) return fail(file.error());
    last_error = file.error();
  }
  return fail(last_error);
}

// Best effort: a failure to remove is ignored so that the first failure is reported.
void discard(TemporaryFile& temporary) {
  (void)temporary.file.close();
  (void)platform::remove_file(temporary.path);
}

bool names_a_file(const std::filesystem::path& path) {
  const std::filesystem::path name = path.filename();
  return !name.empty() && name != "." && name != "..";
}

}  // namespace

Expected<std::vector<std::uint8_t>, WalletCoreError> read_file_limited(const std::filesystem::path& path,
                                                                       std::size_t limit) {
  auto file = File::open_for_reading(path);
  if (!file) return fail(WalletCoreError::of_io(path, WalletIoContext::OpenEncryptedWalletFile, file.error()));
  const auto allocation_failed = WalletCoreError::of_portable_vault({SeedVaultError::Kind::AllocationFailed});
  if (limit == std::numeric_limits<std::size_t>::max()) return fail(allocation_failed);
  const auto read_failed = [&](const IoError& error) {
    return fail(WalletCoreError::of_io(path, WalletIoContext::ReadEncryptedWalletFile, error));
  };

  // The buffer starts at the file's present length (within the limit) plus
  // one byte, so reading a small file does not touch limit + 1 bytes of
  // memory; the byte past the length shows whether the file grew meanwhile,
  // and then the buffer grows, never beyond limit + 1.
  const auto length = file->size();
  if (!length) return read_failed(length.error());
  const std::size_t capacity = limit + 1;
  std::vector<std::uint8_t> buffer;
  std::size_t filled = 0;
  try {
    buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(*length, limit)) + 1);
    while (filled < capacity) {
      if (filled == buffer.size()) buffer.resize(buffer.size() + std::min(buffer.size(), capacity - buffer.size()));
      auto got = file->read_some(std::span(buffer).subspan(filled));
      if (!got) return read_failed(got.error());
      if (*got == 0) break;
      filled += *got;
    }
  } catch (const std::bad_alloc&) {
    return fail(allocation_failed);
  } catch (const std::length_error&) {
    return fail(allocation_failed);
  }
  buffer.resize(filled);
  return buffer;
}

Expected<void, WalletCoreError> replace_file_atomic(const std::filesystem::path& path, ByteView bytes) {
  const auto io_failure = [&](WalletIoContext context, const IoError& error) {
    return fail(WalletCoreError::of_io(path, context, error));
  };
  if (!names_a_file(path)) {
    return io_failure(WalletIoContext::CreateAtomicWalletFile,
                      platform::io_error_without_code(IoErrorKind::Other, kNoFileName));
  }
  const std::filesystem::path folder = wallet_files::containing_folder(path);
  std::filesystem::path prefix = ".";
  prefix += path.filename();
  prefix += ".";
  auto temporary = create_temporary(folder, prefix);
  if (!temporary) return io_failure(WalletIoContext::CreateAtomicWalletFile, temporary.error());

  if (auto written = temporary->file.write_all(bytes); !written) {
    discard(*temporary);
    return io_failure(WalletIoContext::WriteEncryptedWalletFile, written.error());
  }
  if (auto synced = temporary->file.sync(); !synced) {
    discard(*temporary);
    return io_failure(WalletIoContext::SyncEncryptedWalletFile, synced.error());
  }
  // Commit. The handle is closed before the rename so that a failed close is
  // still reported while the old content is in place. After a failed commit
  // the temporary file, which holds the complete new content, is kept.
  auto committed = temporary->file.sync()
                       .and_then([&] { return temporary->file.close(); })
                       .and_then([&] { return platform::rename_replacing(temporary->path, path); });
  if (!committed) return io_failure(WalletIoContext::CommitEncryptedWalletFile, committed.error());

  if (auto folder_synced = platform::sync_directory(folder); !folder_synced) {
    return fail(WalletCoreError::of_directory_sync(path, folder_synced.error()));
  }
  return {};
}

Expected<void, WalletCoreError> create_file_exclusive(const std::filesystem::path& path, ByteView bytes) {
  const auto io_failure = [&](WalletIoContext context, const IoError& error) {
    return fail(WalletCoreError::of_io(path, context, error));
  };
  const std::filesystem::path folder = wallet_files::containing_folder(path);
  auto temporary = create_temporary(folder, ".tmp");
  if (!temporary) return io_failure(WalletIoContext::CreateTemporaryEncryptedWalletFile, temporary.error());

  if (auto written = temporary->file.write_all(bytes); !written) {
    discard(*temporary);
    return io_failure(WalletIoContext::WriteEncryptedWalletFile, written.error());
  }
  if (auto synced = temporary->file.sync(); !synced) {
    discard(*temporary);
    return io_failure(WalletIoContext::SyncEncryptedWalletFile, synced.error());
  }
  if (auto moved = platform::rename_without_replacing(temporary->path, path); !moved) {
    discard(*temporary);
    return io_failure(WalletIoContext::CreateWithoutReplacing, moved.error());
  }
  // The file is complete under its final name from here on, whatever follows.
  auto finished = temporary->file.sync().and_then([&] { return temporary->file.close(); });
  if (!finished) return io_failure(WalletIoContext::SyncCreatedEncryptedWalletFile, finished.error());

  if (auto folder_synced = platform::sync_directory(folder); !folder_synced) {
    return fail(WalletCoreError::of_directory_sync(path, folder_synced.error()));
  }
  return {};
}

std::filesystem::path note_store_path(const std::filesystem::path& wallet_path) {
  std::filesystem::path result = wallet_path;
  result += kNoteStoreSuffix;
  return result;
}

}  // namespace tessal
