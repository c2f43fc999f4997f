// The file calls of the platform layer: open for reading, create-new, read,
// write, size, flush to the device, close, the two renames, removal, folder flush,
// canonical paths and the existence test. In the programs tests link, every
// call first asks the test seam (fault_injection.hpp), so tests can make any
// step fail; the shipped program's calls go straight to the OS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "tessal/core/bytes.hpp"
#include "tessal/core/expected.hpp"
#include "tessal/platform/io_error.hpp"

namespace tessal::platform {

// An open file; the handle is closed when the object goes away (errors of that
// implicit close are ignored: call `close` where the outcome matters).
class File {
 public:
  // Opens an existing file for reading, following links. Anything but a
  // regular file (a folder, a pipe, a device) is refused before any read,
  // since reading one could block forever.
  [[nodiscard]] static Expected<File, IoError> open_for_reading(const std::filesystem::path& path);

  // Creates a new file for writing, owner-only; fails with AlreadyExists when
  // anything exists under the name, and never follows a link there.
  [[nodiscard]] static Expected<File, IoError> create_new(const std::filesystem::path& path);

  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Reads up to `buffer.size()` bytes and returns how many; 0 at the end of
  // the file. Interrupted reads are repeated.
  [[nodiscard]] Expected<std::size_t, IoError> read_some(std::span<std::uint8_t> buffer);

  // Writes all of `bytes`, repeating short and interrupted writes.
  [[nodiscard]] Expected<void, IoError> write_all(ByteView bytes);

  // The size in bytes of the open file, asked through the handle: the file
  // that was opened, whatever the path names meanwhile.
  [[nodiscard]] Expected<std::uint64_t, IoError> size();

  // Flushes data and metadata to the storage device.
  [[nodiscard]] Expected<void, IoError> sync();

  // Closes the handle and reports the outcome; the object is empty afterwards.
  [[nodiscard]] Expected<void, IoError> close();

 private:
  explicit File(std::intptr_t handle) noexcept : handle_(handle) {}

  std::intptr_t handle_ = -1;
};

// Renames `from` to `to`, replacing a file at `to` in the same step.
[[nodiscard]] Expected<void, IoError> rename_replacing(const std::filesystem::path& from,
                                                       const std::filesystem::path& to);

// Renames `from` to `to` only when nothing exists at `to` (AlreadyExists
// otherwise); never replaces or changes an existing file.
[[nodiscard]] Expected<void, IoError> rename_without_replacing(const std::filesystem::path& from,
                                                               const std::filesystem::path& to);

[[nodiscard]] Expected<void, IoError> remove_file(const std::filesystem::path& path);

// Flushes the folder's entries to the storage device, so a rename inside it
// survives a power loss.
[[nodiscard]] Expected<void, IoError> sync_directory(const std::filesystem::path& directory);

// The absolute path with every link resolved; the file must exist.
[[nodiscard]] Expected<std::filesystem::path, IoError> canonical_path(const std::filesystem::path& path);

// Whether anything exists at `path` (following links). The test itself can
// fail, for instance when access to the folder is denied.
enum class Existence : std::uint8_t { Missing, Exists };
[[nodiscard]] Expected<Existence, IoError> file_existence(const std::filesystem::path& path);

}  // namespace tessal::platform
