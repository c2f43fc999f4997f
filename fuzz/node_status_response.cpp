// Arbitrary bytes as the local explorer's whole HTTP response, read and then
// judged. A read response keeps its header end within 8192 bytes and its body
// is the tail of the input; the judged status never claims more than it knows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "explorer_answer.hpp"
#include "http_response_reader.hpp"

namespace {

void check_status(const tessal::node::LocalNodeStatus& status) {
  if (status.message.empty()) std::abort();
  if (!status.api_reachable && (status.chain_initialized || status.network_matches)) std::abort();
  const bool connected = status.api_reachable && status.chain_initialized && status.network_matches == true;
  if (status.height.has_value() != connected || status.tip_hash.has_value() != connected) std::abort();
  if (status.tip_hash && status.tip_hash->size() != 64) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view response(reinterpret_cast<const char*>(data), size);
  const auto read = tessal::node::read_http_response(response);
  if (!read) return 0;
  const std::size_t header_end = response.find("\r\n\r\n");
  if (header_end == std::string_view::npos || header_end > tessal::node::kMaxHeaderEndOffset) std::abort();
  if (response.substr(header_end + 4) != read->body) std::abort();
  check_status(tessal::node::evaluate_explorer_answer(read->status_code, read->body));
  return 0;
}
