// The status check against a given endpoint. The product always asks
// kLocalExplorerEndpoint (through probe_local_explorer); the tests and the
// benchmark point it at a server of their own on 127.0.0.1.
#pragma once

#include "explorer_exchange.hpp"
#include "tessal/node_status/local_node_status.hpp"

namespace tessal::node {

[[nodiscard]] LocalNodeStatus probe_explorer_at(const ExplorerEndpoint& endpoint);

}  // namespace tessal::node
