// The read half of the status exchange, shared by the platform transports:
// receive until the node closes the connection, all within one deadline
// counted from the end of the request, and never more than the size limit.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "explorer_exchange.hpp"

namespace tessal::node {

// What one receive of a platform's socket gave.
enum class ReceiveOutcome : std::uint8_t {
  Data,                // `bytes` bytes arrived
  EndOfData,           // the node closed (or shut down) its side
  Interrupted,         // a signal, not the node: receive again
  Failed,              // an error or the time-out
  DeadlineNotApplied,  // the receive time-out could not be set
};

struct Received {
  ReceiveOutcome outcome = ReceiveOutcome::Failed;
  std::size_t bytes = 0;
};

// `receive(char* chunk, std::size_t capacity, std::chrono::milliseconds time_left)`
// sets the socket's receive time-out to `time_left` (never 0) and receives
// once into `chunk`.
template <class Receive>
[[nodiscard]] Expected<std::string, ExchangeError> read_until_closed(Receive&& receive) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + kReadDeadline;
  std::string response;
  char chunk[kReceiveChunkBytes];
  while (true) {
    const auto now = Clock::now();
    if (now >= deadline) return fail(ExchangeError::ResponseTimedOut);
    // Any fraction of a millisecond counts as a whole one, so this is never 0.
    const auto time_left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    const Received received = receive(chunk, sizeof chunk, time_left);
    switch (received.outcome) {
      case ReceiveOutcome::Interrupted:
        continue;
      case ReceiveOutcome::EndOfData:
        return response;
      case ReceiveOutcome::Failed:
        return fail(ExchangeError::ResponseTimedOut);
      case ReceiveOutcome::DeadlineNotApplied:
        return fail(ExchangeError::ReadDeadlineNotApplied);
      case ReceiveOutcome::Data:
        break;
    }
    if (response.size() + received.bytes > kMaxResponseBytes) return fail(ExchangeError::ResponseTooLarge);
    response.append(chunk, received.bytes);
  }
}

}  // namespace tessal::node
