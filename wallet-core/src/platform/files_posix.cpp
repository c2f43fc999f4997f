// POSIX side of the platform's file calls: open(2) with O_EXCL|O_NOFOLLOW for
// create-new, fsync(2) for flushes, rename(2) / renameat2(RENAME_NOREPLACE)
// with a link(2) + unlink(2) fallback, realpath(3).
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "tessal/platform/files.hpp"
#include "platform/planned_failure.hpp"

namespace tessal::platform {
namespace {

constexpr std::string_view kNotRegularFile = "not a regular file";

// Runs `os_call` unless a test planned its failure (`planned`, from
// TESSAL_PLANNED_FAILURE); either way returns the OS-style result with errno
// set on failure.
template <class OsCall>
auto guarded(std::optional<int> planned, OsCall os_call) -> decltype(os_call()) {
  if (const auto injected = planned) {
    errno = *injected;
    return -1;
  }
  return os_call();
}

IoError last_error() noexcept { return io_error_from_os_code(errno); }

int to_descriptor(std::intptr_t handle) noexcept { return static_cast<int>(handle); }

// A file system that cannot rename without replacing reports one of these.
bool no_replace_unsupported(int code) noexcept { return code == EINVAL || code == ENOSYS || code == EOPNOTSUPP; }

}  // namespace

Expected<File, IoError> File::open_for_reading(const std::filesystem::path& path) {
  // O_NONBLOCK keeps open(2) itself from waiting on a pipe without a writer;
  // it is cleared once the file is known to be regular.
  const int descriptor = guarded(TESSAL_PLANNED_FAILURE(OpenRead), [&] {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  });
  if (descriptor < 0) return fail(last_error());
  File file(descriptor);
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return fail(last_error());
  if (S_ISDIR(status.st_mode)) return fail(io_error_from_os_code(EISDIR));
  if (!S_ISREG(status.st_mode)) return fail(io_error_without_code(IoErrorKind::Other, kNotRegularFile));
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(last_error());
  return file;
}

Expected<File, IoError> File::create_new(const std::filesystem::path& path) {
  const int descriptor = guarded(TESSAL_PLANNED_FAILURE(CreateNew), [&] {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  });
  if (descriptor < 0) return fail(last_error());
  return File(descriptor);
}

File::File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(to_descriptor(handle_));
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

File::~File() {
  if (handle_ >= 0) ::close(to_descriptor(handle_));
}

Expected<std::size_t, IoError> File::read_some(std::span<std::uint8_t> buffer) {
  for (;;) {
    const ssize_t got = guarded(TESSAL_PLANNED_FAILURE(Read),
                                [&] { return ::read(to_descriptor(handle_), buffer.data(), buffer.size()); });
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return fail(last_error());
  }
}

Expected<void, IoError> File::write_all(ByteView bytes) {
  if (const auto injected = TESSAL_PLANNED_FAILURE(Write)) return fail(io_error_from_os_code(*injected));
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t put = ::write(to_descriptor(handle_), bytes.data() + written, bytes.size() - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      return fail(last_error());
    }
    if (put == 0) return fail(io_error_from_os_code(EIO));
    written += static_cast<std::size_t>(put);
  }
  return {};
}

Expected<std::uint64_t, IoError> File::size() {
  struct stat status {};
  if (guarded(TESSAL_PLANNED_FAILURE(Size), [&] { return ::fstat(to_descriptor(handle_), &status); }) != 0) {
    return fail(last_error());
  }
  return static_cast<std::uint64_t>(status.st_size);
}

Expected<void, IoError> File::sync() {
  // fsync is not repeated on EINTR: after a failed flush the state of the
  // written pages is unknown, so the caller must give the write up.
  if (guarded(TESSAL_PLANNED_FAILURE(Flush), [&] { return ::fsync(to_descriptor(handle_)); }) != 0) {
    return fail(last_error());
  }
  return {};
}

Expected<void, IoError> File::close() {
  const int descriptor = to_descriptor(handle_);
  handle_ = -1;
  if (const auto injected = TESSAL_PLANNED_FAILURE(Close)) {
    ::close(descriptor);
    return fail(io_error_from_os_code(*injected));
  }
  // Linux releases the descriptor even when close reports an error: never retry.
  if (::close(descriptor) != 0 && errno != EINTR) return fail(last_error());
  return {};
}

Expected<void, IoError> rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (guarded(TESSAL_PLANNED_FAILURE(Rename), [&] { return ::rename(from.c_str(), to.c_str()); }) != 0) {
    return fail(last_error());
  }
  return {};
}

Expected<void, IoError> rename_without_replacing(const std::filesystem::path& from,
                                                 const std::filesystem::path& to) {
  const int renamed = guarded(TESSAL_PLANNED_FAILURE(RenameNoReplace), [&] {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  });
  if (renamed == 0) return {};
  if (!no_replace_unsupported(errno)) return fail(last_error());
  // A hard link is created only when the name is free, so it cannot replace
  // anything either; the old name is then dropped.
  if (guarded(TESSAL_PLANNED_FAILURE(Link), [&] { return ::link(from.c_str(), to.c_str()); }) != 0) {
    return fail(last_error());
  }
  // The file is complete under its new name; a left-over second name is harmless.
  (void)remove_file(from);
  return {};
}

Expected<void, IoError> remove_file(const std::filesystem::path& path) {
  if (guarded(TESSAL_PLANNED_FAILURE(Remove), [&] { return ::unlink(path.c_str()); }) != 0) return fail(last_error());
  return {};
}

Expected<void, IoError> sync_directory(const std::filesystem::path& directory) {
  const int descriptor = guarded(TESSAL_PLANNED_FAILURE(SyncDirectory), [&] {
    return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  });
  if (descriptor < 0) return fail(last_error());
  const int synced = ::fsync(descriptor);
  const int sync_error = errno;
  ::close(descriptor);
  // Some file systems cannot flush a folder at all (EINVAL): there is nothing
  // to confirm, and the file's own data is already on the device.
  if (synced != 0 && sync_error != EINVAL) return fail(io_error_from_os_code(sync_error));
  return {};
}

Expected<std::filesystem::path, IoError> canonical_path(const std::filesystem::path& path) {
  if (const auto injected = TESSAL_PLANNED_FAILURE(Canonicalize)) return fail(io_error_from_os_code(*injected));
  const std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr), &::free);
  if (!resolved) return fail(last_error());
  return std::filesystem::path(resolved.get());
}

Expected<Existence, IoError> file_existence(const std::filesystem::path& path) {
  struct stat status {};
  if (guarded(TESSAL_PLANNED_FAILURE(Exists), [&] { return ::stat(path.c_str(), &status); }) == 0) {
    return Existence::Exists;
  }
  if (errno == ENOENT || errno == ENOTDIR) return Existence::Missing;
  return fail(last_error());
}

}  // namespace tessal::platform
