/*
 * Runs one status check: exchanges bytes with the explorer, reads them as HTTP, and hands the
 * status code and body to evaluate_explorer_answer. A failure in either of the first two steps
 * becomes an unreachable status carrying that step's message.
 */
#include "explorer_answer.hpp"
#include "http_response_reader.hpp"
#include "node_status_messages.hpp"
#include "probe_explorer.hpp"

namespace tessal::node {

LocalNodeStatus probe_explorer_at(const ExplorerEndpoint& endpoint) {
  const auto response_bytes = exchange_with_explorer(endpoint);
  if (!response_bytes) {
    return LocalNodeStatus::unreachable(std::string(exchange_failure_message(response_bytes.error())));
  }
  const auto response = read_http_response(*response_bytes);
  if (!response) return LocalNodeStatus::unreachable(std::string(http_failure_message(response.error())));
  return evaluate_explorer_answer(response->status_code, response->body);
}

LocalNodeStatus probe_local_explorer() { return probe_explorer_at(kLocalExplorerEndpoint); }

}  // namespace tessal::node
