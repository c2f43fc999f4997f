// POSIX sockets for the status exchange. Socket errors are dropped here: each
// failing step reports only which step failed.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "explorer_exchange.hpp"
#include "explorer_read_loop.hpp"

namespace tessal::node {

namespace {

using Clock = std::chrono::steady_clock;

// Closes the socket on every way out.
class SocketHandle {
 public:
  // A negative descriptor means there is no socket to close. Copying is deleted, and with it the
  // implicit moves, so exactly one handle owns each descriptor.
  explicit SocketHandle(int descriptor) noexcept : m_descriptor(descriptor) {}
  ~SocketHandle() {
    if (m_descriptor >= 0) ::close(m_descriptor);
  }
  SocketHandle(const SocketHandle&) = delete;
  SocketHandle& operator=(const SocketHandle&) = delete;

  [[nodiscard]] int get() const noexcept { return m_descriptor; }
  [[nodiscard]] bool valid() const noexcept { return m_descriptor >= 0; }

 private:
  int m_descriptor;
};

enum class Blocking : std::uint8_t { Yes, No };

// Reads the current flags and changes only O_NONBLOCK, keeping every other flag set on the
// descriptor.
[[nodiscard]] bool set_blocking(int descriptor, Blocking blocking) noexcept {
  const int flags = ::fcntl(descriptor, F_GETFL, 0);
  if (flags < 0) return false;
  const int wanted = blocking == Blocking::Yes ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return ::fcntl(descriptor, F_SETFL, wanted) == 0;
}

// A time-out of zero would mean "wait forever" to the socket, so callers pass
// at least one millisecond.
[[nodiscard]] bool set_socket_timeout(int descriptor, int option, std::chrono::milliseconds timeout) noexcept {
  timeval value{};
  // Splits milliseconds into seconds and microseconds; for example 1500 ms becomes 1 s and 500000
  // µs.
  value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  value.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  return ::setsockopt(descriptor, SOL_SOCKET, option, &value, sizeof value) == 0;
}

// Non-blocking connect, then waits for it within the connect time-out.
[[nodiscard]] bool connect_within_timeout(int descriptor, const ExplorerEndpoint& endpoint) noexcept {
  // The port is put into network byte order; the four address bytes are copied in their stored
  // order, 127 first.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  std::memcpy(&address.sin_addr.s_addr, endpoint.ipv4_address.data(), endpoint.ipv4_address.size());

  // Non-blocking mode makes connect return at once with EINPROGRESS, so the wait can be bounded by
  // the 2 s connect time-out.
  if (!set_blocking(descriptor, Blocking::No)) return false;
  if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINPROGRESS) return false;
    // The deadline is fixed once, and each poll waits only for what is left, rounded up. A signal
    // (EINTR) retries with the shorter time, so retries cannot stretch the 2 s.
    const auto give_up = Clock::now() + kConnectTimeout;
    while (true) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(give_up - Clock::now());
      if (left.count() <= 0) return false;
      pollfd waiting{descriptor, POLLOUT, 0};
      const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
      // Writability means the connect finished, whether it succeeded or not; SO_ERROR below tells
      // which.
      if (ready > 0) break;
      if (ready == 0 || errno != EINTR) return false;
    }
    int connect_error = 0;
    socklen_t length = sizeof connect_error;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &connect_error, &length) != 0 || connect_error != 0) {
      return false;
    }
  }
  // Back to blocking mode so that send and recv obey the SO_SNDTIMEO and SO_RCVTIMEO time-outs set
  // next.
  return set_blocking(descriptor, Blocking::Yes);
}

// Loops over partial sends. MSG_NOSIGNAL turns a closed peer into an error return instead of
// SIGPIPE, EINTR is retried, and a zero-byte send counts as failure so the loop cannot spin.
[[nodiscard]] bool write_all(int descriptor, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = ::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

Expected<std::string, ExchangeError> exchange_with_explorer(const ExplorerEndpoint& endpoint) {
  // SOCK_CLOEXEC keeps the socket out of any program this process later executes; the handle
  // closes it on every return below.
  const SocketHandle socket_handle(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket_handle.valid() || !connect_within_timeout(socket_handle.get(), endpoint)) {
    return fail(ExchangeError::ConnectFailed);
  }
  const int descriptor = socket_handle.get();
  // The steps run in the same order as the ExchangeError values; the read loop replaces this
  // receive time-out before each receive.
  if (!set_socket_timeout(descriptor, SO_RCVTIMEO, kInitialReceiveTimeout)) {
    return fail(ExchangeError::ReceiveTimeoutNotSet);
  }
  if (!set_socket_timeout(descriptor, SO_SNDTIMEO, kSendTimeout)) return fail(ExchangeError::SendTimeoutNotSet);
  if (!write_all(descriptor, kExplorerStatusRequest)) return fail(ExchangeError::RequestNotWritten);

  // Before each recv the receive time-out is set to the time left, so no single recv can wait past
  // the shared deadline; an expired time-out returns an error and is reported as ResponseTimedOut.
  return read_until_closed([descriptor](char* chunk, std::size_t capacity, std::chrono::milliseconds time_left) {
    if (!set_socket_timeout(descriptor, SO_RCVTIMEO, time_left)) return Received{ReceiveOutcome::DeadlineNotApplied};
    const ssize_t received = ::recv(descriptor, chunk, capacity, 0);
    if (received > 0) return Received{ReceiveOutcome::Data, static_cast<std::size_t>(received)};
    if (received == 0) return Received{ReceiveOutcome::EndOfData};
    if (errno == EINTR) return Received{ReceiveOutcome::Interrupted};
    // A receive side that has been shut down ends the response like an orderly close, keeping the
    // bytes read so far.
    if (errno == ESHUTDOWN) return Received{ReceiveOutcome::EndOfData};  // shut down for receiving
    return Received{ReceiveOutcome::Failed};
  });
}

}  // namespace tessal::node
