// Winsock for the status exchange. Socket errors are dropped here: each
// failing step reports only which step failed.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

#include "explorer_exchange.hpp"
#include "explorer_read_loop.hpp"

namespace tessal::node {

namespace {

using Clock = std::chrono::steady_clock;

// Winsock is started once for the process and left running.
[[nodiscard]] bool winsock_started() noexcept {
  // A function-local static runs WSAStartup only on the first call, even with concurrent callers.
  // A failed start is remembered, so every later exchange also fails as ConnectFailed, and
  // WSACleanup is never called.
  static const bool started = [] {
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

// Closes the socket on every way out.
class SocketHandle {
 public:
  // INVALID_SOCKET marks the absence of a socket; the deleted copy also removes the implicit
  // moves, so each socket has one owner.
  explicit SocketHandle(SOCKET socket) noexcept : m_socket(socket) {}
  ~SocketHandle() {
    if (m_socket != INVALID_SOCKET) ::closesocket(m_socket);
  }
  SocketHandle(const SocketHandle&) = delete;
  SocketHandle& operator=(const SocketHandle&) = delete;

  [[nodiscard]] SOCKET get() const noexcept { return m_socket; }
  [[nodiscard]] bool valid() const noexcept { return m_socket != INVALID_SOCKET; }

 private:
  SOCKET m_socket;
};

// FIONBIO with a nonzero value turns non-blocking mode on, and with zero turns it off.
[[nodiscard]] bool set_blocking(SOCKET socket, bool blocking) noexcept {
  u_long non_blocking = blocking ? 0 : 1;
  return ::ioctlsocket(socket, FIONBIO, &non_blocking) == 0;
}

// Winsock takes its time-outs as milliseconds in a DWORD; zero would mean
// "wait forever", so callers pass at least one millisecond.
[[nodiscard]] bool set_socket_timeout(SOCKET socket, int option, std::chrono::milliseconds timeout) noexcept {
  // The count goes in unchanged, so 2000 ms becomes the DWORD 2000.
  const DWORD value = static_cast<DWORD>(timeout.count());
  return ::setsockopt(socket, SOL_SOCKET, option, reinterpret_cast<const char*>(&value), sizeof value) == 0;
}

// Non-blocking connect, then waits for it within the connect time-out.
[[nodiscard]] bool connect_within_timeout(SOCKET socket, const ExplorerEndpoint& endpoint) noexcept {
  // Same address setup as for POSIX: port in network byte order, address bytes copied in their
  // stored order.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  std::memcpy(&address.sin_addr.s_addr, endpoint.ipv4_address.data(), endpoint.ipv4_address.size());

  if (!set_blocking(socket, false)) return false;
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // WSAEWOULDBLOCK is how Winsock reports a non-blocking connect still in progress; any other
    // error fails at once.
    if (::WSAGetLastError() != WSAEWOULDBLOCK) return false;
    const auto give_up = Clock::now() + kConnectTimeout;
    while (true) {
      // One fixed deadline: each WSAPoll waits only for the rounded-up remainder, and an
      // interrupted wait retries with less time.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(give_up - Clock::now());
      if (left.count() <= 0) return false;
      // POLLWRNORM reports the socket writable once the connect has finished, successful or not.
      WSAPOLLFD waiting{socket, POLLWRNORM, 0};
      const int ready = ::WSAPoll(&waiting, 1, static_cast<INT>(left.count()));
      if (ready > 0) break;
      if (ready == 0 || ::WSAGetLastError() != WSAEINTR) return false;
    }
    int connect_error = 0;
    int length = sizeof connect_error;
    // SO_ERROR holds the connect's outcome; a nonzero value means it was refused or could not
    // reach the host.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&connect_error), &length) != 0 ||
        connect_error != 0) {
      return false;
    }
  }
  // Blocking mode again, so the send and receive time-outs set next govern send and recv.
  return set_blocking(socket, true);
}

// Loops over partial sends; Windows raises no SIGPIPE, so no flag is passed. The int length cast
// is fine for the 98-byte request.
[[nodiscard]] bool write_all(SOCKET socket, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const int written = ::send(socket, bytes.data(), static_cast<int>(bytes.size()), 0);
    if (written == SOCKET_ERROR && ::WSAGetLastError() == WSAEINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

Expected<std::string, ExchangeError> exchange_with_explorer(const ExplorerEndpoint& endpoint) {
  // A failed Winsock start is reported as a connect failure because ExchangeError has no separate
  // value for it.
  if (!winsock_started()) return fail(ExchangeError::ConnectFailed);
  // WSA_FLAG_NO_HANDLE_INHERIT keeps the socket out of child processes; the handle closes it on
  // every return below.
  const SocketHandle socket_handle(
      ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT));
  if (!socket_handle.valid() || !connect_within_timeout(socket_handle.get(), endpoint)) {
    return fail(ExchangeError::ConnectFailed);
  }
  const SOCKET socket = socket_handle.get();
  // The steps run in the ExchangeError order; the read loop replaces this receive time-out before
  // every receive.
  if (!set_socket_timeout(socket, SO_RCVTIMEO, kInitialReceiveTimeout)) return fail(ExchangeError::ReceiveTimeoutNotSet);
  if (!set_socket_timeout(socket, SO_SNDTIMEO, kSendTimeout)) return fail(ExchangeError::SendTimeoutNotSet);
  if (!write_all(socket, kExplorerStatusRequest)) return fail(ExchangeError::RequestNotWritten);

  // Setting SO_RCVTIMEO to the time left before each recv bounds every wait by the shared
  // deadline; a time-out makes recv fail, which becomes ResponseTimedOut.
  return read_until_closed([socket](char* chunk, std::size_t capacity, std::chrono::milliseconds time_left) {
    if (!set_socket_timeout(socket, SO_RCVTIMEO, time_left)) return Received{ReceiveOutcome::DeadlineNotApplied};
    const int received = ::recv(socket, chunk, static_cast<int>(capacity), 0);
    if (received > 0) return Received{ReceiveOutcome::Data, static_cast<std::size_t>(received)};
    if (received == 0) return Received{ReceiveOutcome::EndOfData};
    const int error = ::WSAGetLastError();
    if (error == WSAEINTR) return Received{ReceiveOutcome::Interrupted};
    // A receive side already shut down ends the response like a normal close, returning what was
    // read.
    if (error == WSAESHUTDOWN) return Received{ReceiveOutcome::EndOfData};  // shut down for receiving
    return Received{ReceiveOutcome::Failed};
  });
}

}  // namespace tessal::node
