/*
 * Walks the DRI folder and opens the first "renderD" entry read-write, closing it at once. A
 * folder that cannot be read, or an iteration error, ends the scan with false.
 */
#include "render_node.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <system_error>

namespace tessal::shell {

bool gpu_render_node_available(const std::filesystem::path& dri_folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(dri_folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (!entry->path().filename().string().starts_with("renderD")) continue;
    const int node = ::open(entry->path().c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    // An entry that fails to open is skipped, and the scan moves on to the next one.
    if (node < 0) continue;
    ::close(node);
    return true;
  }
  return false;
}

}  // namespace tessal::shell
