// Judges the explorer's well-formed HTTP answer: reads its JSON body, checks
// the network and the chain fields, and sums it up as a LocalNodeStatus.
#pragma once

#include <cstdint>
#include <string_view>

#include "tessal/node_status/local_node_status.hpp"

namespace tessal::node {

// 2xx: the status body; any other code: the error body, where only the word
// "chain_not_initialized" is told apart. Cannot fail.
[[nodiscard]] LocalNodeStatus evaluate_explorer_answer(std::uint16_t status_code, std::string_view body);

}  // namespace tessal::node
