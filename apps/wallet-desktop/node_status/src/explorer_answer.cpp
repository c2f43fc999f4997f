/*
 * Turns the explorer's status code and body into a LocalNodeStatus. A non-2xx code is read as an
 * error body in which only "chain_not_initialized" gets its own message. A 2xx body must parse,
 * name the mainnet network id and carry a decimal height that fits in 64 bits, plus a 64-digit hex
 * tip hash and cumulative work. Only that full success returns the height and tip hash, copied as
 * the node sent them.
 */
#include "explorer_answer.hpp"

#include <limits>
#include <string>
#include <utility>

#include "explorer_response_readers.hpp"
#include "node_status_messages.hpp"
#include "tessal/core/network_profile.hpp"
#include "text_rules.hpp"

namespace tessal::node {

namespace {

// The only error word that gets its own message; any other word or an unreadable error body gives
// the generic one.
constexpr std::string_view kChainNotInitialized = "chain_not_initialized";
constexpr std::size_t kHashDigits = 64;

// Every status built here has api_reachable set, because the caller reached this code only with a
// well-formed HTTP answer; height and tip hash stay empty unless the caller fills them.
[[nodiscard]] LocalNodeStatus reachable(bool chain_initialized, std::optional<bool> network_matches,
                                        std::string_view message) {
  LocalNodeStatus status;
  status.api_reachable = true;
  status.chain_initialized = chain_initialized;
  status.network_matches = network_matches;
  status.message = std::string(message);
  return status;
}

// Both outcomes leave network_matches empty, since no status body was read.
[[nodiscard]] LocalNodeStatus evaluate_error_answer(std::string_view body) {
  const auto response = read_explorer_error_response(body);
  if (response && response->error == kChainNotInitialized) {
    return reachable(false, std::nullopt, kChainNotReadyMessage);
  }
  return reachable(false, std::nullopt, kChainDataUnavailableMessage);
}

// Built afresh on every call; the node may write its hex digits in either case.
[[nodiscard]] bool network_matches(std::string_view network_id) {
  // The length test runs first, so a shorter or longer id is refused before any comparison with
  // the 64-digit mainnet id.
  const std::string expected = NetworkProfileId::mainnet().to_hex();
  return network_id.size() == kHashDigits && equals_ascii_case_folded(network_id, expected);
}

}  // namespace

// Examples of the outcomes: 503 with "chain_not_initialized" gives (true, false, none); a 200 for
// another network gives (true, true, false); a 200 with a bad tip hash gives (true, false, true).
LocalNodeStatus evaluate_explorer_answer(std::uint16_t status_code, std::string_view body) {
  if (status_code < 200 || status_code > 299) return evaluate_error_answer(body);

  auto response = read_explorer_status_response(body);
  if (!response) return reachable(false, std::nullopt, kUnreadableStatusMessage);
  if (!network_matches(response->network_id)) return reachable(true, false, kOtherNetworkMessage);

  // The parsed number is discarded: only its validity counts, and the node's own digits are what
  // get returned.
  const bool height_valid =
      parse_unsigned_decimal(response->height, std::numeric_limits<std::uint64_t>::max()).has_value();
  const bool tip_hash_valid = is_hex_text(response->tip_hash, kHashDigits);
  // Cumulative work is only checked for form and never reported.
  const bool cumulative_work_valid = is_hex_text(response->cumulative_work, kHashDigits);
  if (!height_valid || !tip_hash_valid || !cumulative_work_valid) {
    return reachable(false, true, kBadFormatMessage);
  }
  LocalNodeStatus status = reachable(true, true, kConnectedMessage);
  status.height = std::move(response->height);
  status.tip_hash = std::move(response->tip_hash);
  return status;
}

}  // namespace tessal::node
