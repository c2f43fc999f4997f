// Readable test failures for LocalNodeStatus values.
#pragma once

#include <ostream>

#include "tessal/node_status/local_node_status.hpp"

namespace tessal::node {

// gtest finds this PrintTo by argument-dependent lookup in the type's namespace and uses it
// whenever an assertion on a LocalNodeStatus fails.
inline void PrintTo(const LocalNodeStatus& status, std::ostream* out) {
  // A present text is quoted and an absent one prints as null, so an empty string and a missing
  // value stay apart.
  const auto optional_text = [](const std::optional<std::string>& text) {
    return text ? "\"" + *text + "\"" : std::string("null");
  };
  *out << "{apiReachable " << status.api_reachable << ", chainInitialized " << status.chain_initialized
       << ", networkMatches " << (status.network_matches ? (*status.network_matches ? "true" : "false") : "null")
       << ", height " << optional_text(status.height) << ", tipHash " << optional_text(status.tip_hash)
       << ", message \"" << status.message << "\"}";
}

}  // namespace tessal::node
