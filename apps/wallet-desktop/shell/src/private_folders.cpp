#include "private_folders.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tessal/system/folders.hpp"
#include "tessal/system/token_diagnostics.hpp"

namespace tessal::shell {

std::optional<std::string> make_private_folder(const std::filesystem::path& folder) {
  if (auto error = system::create_private_directories(folder)) return error;
  // Opened without following a link in the last place; the mode is changed
  // through the descriptor, so a swap after the check changes nothing else.
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) {
    const int error = errno;
    struct stat link {};
    if (::lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) return std::nullopt;
    return system::os_error_text(error);
  }
  std::optional<std::string> error;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    error = system::os_error_text(errno);
  } else if ((status.st_mode & 077) != 0 && ::fchmod(descriptor, status.st_mode & 07700) != 0) {
    error = system::os_error_text(errno);
  }
  ::close(descriptor);
  return error;
}

void keep_new_files_private() noexcept { ::umask(077); }

}  // namespace tessal::shell
