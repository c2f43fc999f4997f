// The transport of the status check: one TCP connection, one fixed request,
// every byte the node sends until it closes, all within fixed limits. One
// implementation per platform (explorer_exchange_<platform>.cpp).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "tessal/core/expected.hpp"

namespace tessal::node {

struct ExplorerEndpoint {
  std::array<std::uint8_t, 4> ipv4_address{};
  std::uint16_t port = 0;
};

// The only endpoint the product talks to.
inline constexpr ExplorerEndpoint kLocalExplorerEndpoint{{127, 0, 0, 1}, 8787};

// Written once and completely; the Host line names the product's endpoint.
inline constexpr std::string_view kExplorerStatusRequest =
    "GET /api/v1/status HTTP/1.1\r\n"
    "Host: 127.0.0.1:8787\r\n"
    "Accept: application/json\r\n"
    "Connection: close\r\n"
    "\r\n";
static_assert(kExplorerStatusRequest.size() == 98);

inline constexpr std::chrono::milliseconds kConnectTimeout{2000};
inline constexpr std::chrono::milliseconds kSendTimeout{2000};
inline constexpr std::chrono::milliseconds kInitialReceiveTimeout{2000};
// Counted from the moment the whole request has been written.
inline constexpr std::chrono::milliseconds kReadDeadline{2000};
inline constexpr std::size_t kReceiveChunkBytes = 2048;
// Headers and body together.
inline constexpr std::size_t kMaxResponseBytes = 16384;

// In the order of the exchange's steps.
enum class ExchangeError : std::uint8_t {
  ConnectFailed,              // refused, unreachable or not within 2 s
  ReceiveTimeoutNotSet,       // the 2 s receive time-out before the request
  SendTimeoutNotSet,
  RequestNotWritten,
  ResponseTimedOut,           // the read deadline passed, or a receive error
  ReadDeadlineNotApplied,     // the receive time-out for the remaining time
  ResponseTooLarge,           // more than 16,384 bytes
};

// Connects, writes the request and returns every byte received before the
// node closed the connection (at most 16,384). The connection is closed on
// every way out.
[[nodiscard]] Expected<std::string, ExchangeError> exchange_with_explorer(const ExplorerEndpoint& endpoint);

}  // namespace tessal::node
