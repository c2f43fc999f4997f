// What the wallet knows about the chain node on this computer: one status
// exchange with it, summed up for the page as three flags, the node's height
// and top-block hash when everything checked out, and one Russian message.
#pragma once

#include <optional>
#include <string>

namespace tessal::node {

struct LocalNodeStatus {
  // The node gave a complete, well-formed HTTP answer.
  bool api_reachable = false;
  // The node's answer described a chain in the expected form.
  bool chain_initialized = false;
  // Whether the node serves the wallet's network; absent when no status body was read.
  std::optional<bool> network_matches;
  // Decimal digits exactly as the node sent them; only on full success.
  std::optional<std::string> height;
  // 64 hexadecimal digits exactly as the node sent them; only on full success.
  std::optional<std::string> tip_hash;
  std::string message;

  // The outcome of a check that never reached a usable answer: both flags
  // false, nothing else known, and the given message.
  [[nodiscard]] static LocalNodeStatus unreachable(std::string message);

  friend bool operator==(const LocalNodeStatus&, const LocalNodeStatus&) = default;
};

// Asks the local explorer on 127.0.0.1:8787 for its status, within 2 s to
// connect and 2 s to answer and at most 16,384 response bytes. Never fails:
// every problem becomes a status with its own message. Blocks the calling
// thread; independent calls may overlap.
[[nodiscard]] LocalNodeStatus probe_local_explorer();

}  // namespace tessal::node
