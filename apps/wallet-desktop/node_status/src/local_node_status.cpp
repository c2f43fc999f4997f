/*
 * Builds an unreachable status from a default-constructed one with only its message set.
 */
#include "tessal/node_status/local_node_status.hpp"

#include <utility>

namespace tessal::node {

LocalNodeStatus LocalNodeStatus::unreachable(std::string message) {
  LocalNodeStatus status;
  status.message = std::move(message);
  return status;
}

}  // namespace tessal::node
