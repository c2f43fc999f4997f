/*
 * Returns the bytes of the first blob whose name matches exactly, or an empty view.
 */
#include "embedded_blob.hpp"

namespace tessal::shell {

std::string_view find_blob(std::span<const EmbeddedBlob> blobs, std::string_view name) {
  for (const auto& blob : blobs) {
    if (blob.name == name) return blob.bytes;
  }
  return {};
}

}  // namespace tessal::shell
