// Windows side of the platform's file calls: CreateFileW (CREATE_NEW for
// create-new), FlushFileBuffers, MoveFileExW with and without
// MOVEFILE_REPLACE_EXISTING, GetFinalPathNameByHandleW for canonical paths.
#include <windows.h>

#include <algorithm>
#include <limits>
#include <string>

#include "tessal/platform/files.hpp"
#include "platform/planned_failure.hpp"

namespace tessal::platform {
namespace {

constexpr std::string_view kNotRegularFile = "not a regular file";

IoError last_error() noexcept { return io_error_from_os_code(static_cast<std::int32_t>(::GetLastError())); }

IoError injected_error(int code) noexcept { return io_error_from_os_code(code); }

HANDLE to_handle(std::intptr_t handle) noexcept { return reinterpret_cast<HANDLE>(handle); }

std::intptr_t from_handle(HANDLE handle) noexcept { return reinterpret_cast<std::intptr_t>(handle); }

bool is_open(std::intptr_t handle) noexcept { return to_handle(handle) != INVALID_HANDLE_VALUE; }

// A handle that names the file itself (links followed), opened for no data
// access; folders open too.
HANDLE open_for_metadata(const std::filesystem::path& path) noexcept {
  return ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

Expected<File, IoError> File::open_for_reading(const std::filesystem::path& path) {
  if (const auto injected = TESSAL_PLANNED_FAILURE(OpenRead)) return fail(injected_error(*injected));
  // Others may go on reading, writing, renaming or deleting meanwhile, as on
  // POSIX; a folder cannot be opened this way (access denied).
  const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return fail(last_error());
  File file(from_handle(handle));
  // A pipe or a character device could block a read forever.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    return fail(io_error_without_code(IoErrorKind::Other, kNotRegularFile));
  }
  return file;
}

Expected<File, IoError> File::create_new(const std::filesystem::path& path) {
  if (const auto injected = TESSAL_PLANNED_FAILURE(CreateNew)) return fail(injected_error(*injected));
  // CREATE_NEW fails when any entry has the name, a link included, so no
  // link is ever followed. Sharing delete lets the caller rename the file
  // while it is still open. The file takes its folder's inherited access
  // rules, which inside the user's profile admit only that user (and the system).
  const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return fail(last_error());
  return File(from_handle(handle));
}

File::File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (is_open(handle_)) ::CloseHandle(to_handle(handle_));
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

File::~File() {
  if (is_open(handle_)) ::CloseHandle(to_handle(handle_));
}

Expected<std::size_t, IoError> File::read_some(std::span<std::uint8_t> buffer) {
  if (const auto injected = TESSAL_PLANNED_FAILURE(Read)) return fail(injected_error(*injected));
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), std::numeric_limits<DWORD>::max()));
  DWORD got = 0;
  if (!::ReadFile(to_handle(handle_), buffer.data(), wanted, &got, nullptr)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return std::size_t{0};
    return fail(io_error_from_os_code(static_cast<std::int32_t>(error)));
  }
  return static_cast<std::size_t>(got);
}

Expected<void, IoError> File::write_all(ByteView bytes) {
  if (const auto injected = TESSAL_PLANNED_FAILURE(Write)) return fail(injected_error(*injected));
  std::size_t written = 0;
  while (written < bytes.size()) {
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, std::numeric_limits<DWORD>::max()));
    DWORD put = 0;
    if (!::WriteFile(to_handle(handle_), bytes.data() + written, chunk, &put, nullptr)) return fail(last_error());
    if (put == 0) return fail(io_error_from_os_code(ERROR_WRITE_FAULT));
    written += put;
  }
  return {};
}

Expected<std::uint64_t, IoError> File::size() {
  if (const auto injected = TESSAL_PLANNED_FAILURE(Size)) return fail(injected_error(*injected));
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(to_handle(handle_), &size)) return fail(last_error());
  return static_cast<std::uint64_t>(size.QuadPart);
}

Expected<void, IoError> File::sync() {
  if (const auto injected = TESSAL_PLANNED_FAILURE(Flush)) return fail(injected_error(*injected));
  if (!::FlushFileBuffers(to_handle(handle_))) return fail(last_error());
  return {};
}

Expected<void, IoError> File::close() {
  const HANDLE handle = to_handle(handle_);
  handle_ = -1;
  if (const auto injected = TESSAL_PLANNED_FAILURE(Close)) {
    ::CloseHandle(handle);
    return fail(injected_error(*injected));
  }
  if (!::CloseHandle(handle)) return fail(last_error());
  return {};
}

Expected<void, IoError> rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (const auto injected = TESSAL_PLANNED_FAILURE(Rename)) return fail(injected_error(*injected));
  // Write-through: the call returns once the rename is on the disk.
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return fail(last_error());
  }
  return {};
}

Expected<void, IoError> rename_without_replacing(const std::filesystem::path& from,
                                                 const std::filesystem::path& to) {
  if (const auto injected = TESSAL_PLANNED_FAILURE(RenameNoReplace)) return fail(injected_error(*injected));
  // Without MOVEFILE_REPLACE_EXISTING an existing target fails the move
  // (ERROR_ALREADY_EXISTS) and stays untouched.
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return fail(last_error());
  return {};
}

Expected<void, IoError> remove_file(const std::filesystem::path& path) {
  if (const auto injected = TESSAL_PLANNED_FAILURE(Remove)) return fail(injected_error(*injected));
  if (!::DeleteFileW(path.c_str())) return fail(last_error());
  return {};
}

Expected<void, IoError> sync_directory(const std::filesystem::path& /*directory*/) {
  if (const auto injected = TESSAL_PLANNED_FAILURE(SyncDirectory)) return fail(injected_error(*injected));
  // Folders are not flushed on Windows: the renames above are write-through,
  // so the folder entry is already on the disk when they return.
  return {};
}

Expected<std::filesystem::path, IoError> canonical_path(const std::filesystem::path& path) {
  if (const auto injected = TESSAL_PLANNED_FAILURE(Canonicalize)) return fail(injected_error(*injected));
  const HANDLE handle = open_for_metadata(path);
  if (handle == INVALID_HANDLE_VALUE) return fail(last_error());
  // The final path with links resolved, in the extended-length form \\?\C:\…
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) {
      const IoError error = last_error();
      ::CloseHandle(handle);
      return fail(error);
    }
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    buffer.assign(length, L'\0');  // `length` counts the terminating zero here
  }
  ::CloseHandle(handle);
  return std::filesystem::path(std::move(buffer));
}

Expected<Existence, IoError> file_existence(const std::filesystem::path& path) {
  if (const auto injected = TESSAL_PLANNED_FAILURE(Exists)) return fail(injected_error(*injected));
  const HANDLE handle = open_for_metadata(path);
  if (handle != INVALID_HANDLE_VALUE) {
    ::CloseHandle(handle);
    return Existence::Exists;
  }
  const IoError error = last_error();
  if (error.kind == IoErrorKind::NotFound) return Existence::Missing;
  // Something holds the file open without sharing: it is there.
  if (error.os_code == ERROR_SHARING_VIOLATION) return Existence::Exists;
  return fail(error);
}

}  // namespace tessal::platform
