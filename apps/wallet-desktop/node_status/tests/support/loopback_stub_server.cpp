#include "loopback_stub_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <utility>

namespace tessal::node::test_support {

namespace {

// Bounds each wait for a connection, request bytes or the client's close; a test that never
// connects makes serve give up after 10 s.
constexpr std::chrono::milliseconds kLongestWait{10000};
// A request that never sends its empty line is cut off here, and the script is played anyway.
constexpr std::size_t kLongestRequest = 8192;

// perror prints the call's name with errno's text, then abort ends the whole test process.
[[noreturn]] void stub_failure(const char* what) {
  std::perror(what);
  std::abort();
}

// A TCP socket bound to 127.0.0.1 on a port the system picks.
int bind_loopback(std::uint16_t& port) {
  const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0) stub_failure("stub socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname reads back which one it chose.
  address.sin_port = 0;
  if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) stub_failure("stub bind");
  socklen_t length = sizeof address;
  if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0) stub_failure("stub name");
  port = ntohs(address.sin_port);
  return descriptor;
}

[[nodiscard]] bool send_bytes(int client, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE rather than raise SIGPIPE, which
    // would end the test process.
    const ssize_t written = ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    // Zero or any error other than EINTR ends the send, and the caller then stops the script.
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

// The fields go kind, bytes, interval, so send leaves the interval at zero and pause leaves the
// bytes empty.
StubAction StubAction::send(std::string bytes) { return {Kind::Send, std::move(bytes), {}}; }
StubAction StubAction::trickle(std::string bytes, std::chrono::milliseconds interval) {
  return {Kind::Trickle, std::move(bytes), interval};
}
StubAction StubAction::pause(std::chrono::milliseconds duration) { return {Kind::Pause, {}, duration}; }
StubAction StubAction::stay_silent() { return {Kind::StaySilent, {}, {}}; }
StubAction StubAction::reset() { return {Kind::Reset, {}, {}}; }

std::string http_response(std::uint16_t status_code, std::string_view body) {
  return "HTTP/1.1 " + std::to_string(status_code) + " Stub\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

LoopbackStubServer::LoopbackStubServer(StubScript script, int connection_count)
    : m_script(std::move(script)), m_connection_count(connection_count) {
  // The read end is polled with every socket wait; the destructor writes to the write end to stop
  // the thread.
  if (::pipe2(m_stop_pipe, O_CLOEXEC) != 0) stub_failure("stub pipe");
  m_listener = bind_loopback(m_port);
  if (::listen(m_listener, 16) != 0) stub_failure("stub listen");
  // Started last, because serve reads the listener and the pipe, which must already exist.
  m_thread = std::thread([this] { serve(); });
}

LoopbackStubServer::~LoopbackStubServer() {
  const char stop = 's';
  // The byte is never read, so the pipe stays readable and every later poll on it, in any wait,
  // returns at once.
  if (::write(m_stop_pipe[1], &stop, 1) != 1) stub_failure("stub stop");
  // Joined before the descriptors close, so the thread never polls or accepts on a closed one.
  m_thread.join();
  ::close(m_listener);
  ::close(m_stop_pipe[0]);
  ::close(m_stop_pipe[1]);
}

ExplorerEndpoint LoopbackStubServer::endpoint() const { return {{127, 0, 0, 1}, m_port}; }

std::vector<std::string> LoopbackStubServer::requests() const {
  const std::lock_guard lock(m_mutex);
  // Returned as a copy under the lock, because the serving thread may append at the same moment.
  return m_requests;
}

bool LoopbackStubServer::wait_for(int descriptor, short events, std::chrono::milliseconds timeout) const {
  pollfd waiting[2] = {{descriptor, events, 0}, {m_stop_pipe[0], POLLIN, 0}};
  while (true) {
    const int ready = ::poll(waiting, 2, static_cast<int>(timeout.count()));
    if (ready < 0 && errno == EINTR) continue;
    // Success needs the stop pipe quiet and the descriptor ready. poll reports POLLHUP and POLLERR
    // even unasked, so a closed client also counts as ready, and the following recv then returns 0
    // or fails.
    return ready > 0 && waiting[1].revents == 0 && waiting[0].revents != 0;
  }
}

void LoopbackStubServer::serve() {
  for (int served = 0; served < m_connection_count; ++served) {
    // A time-out or the stop ends serving; connections not yet accepted are never served.
    if (!wait_for(m_listener, POLLIN, kLongestWait)) return;
    const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    serve_connection(client);
  }
}

void LoopbackStubServer::serve_connection(int client) {
  // The request first, so that closing never meets unread bytes (which would
  // turn an orderly close into a reset).
  std::string request;
  // Reading ends at the empty line, at 8192 bytes or more, or on time-out, stop, close or error; a
  // chunk may carry the total past the cap by up to 1023 bytes.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < kLongestRequest) {
    if (!wait_for(client, POLLIN, kLongestWait)) break;
    char chunk[1024];
    const ssize_t received = ::recv(client, chunk, sizeof chunk, 0);
    if (received <= 0) break;
    request.append(chunk, static_cast<std::size_t>(received));
  }
  {
    const std::lock_guard lock(m_mutex);
    // Recorded even when empty or cut short, so requests() holds one entry per accepted
    // connection.
    m_requests.push_back(request);
  }
  for (const StubAction& action : m_script) {
    bool go_on = true;
    switch (action.kind) {
      case StubAction::Kind::Send:
        go_on = send_bytes(client, action.bytes);
        break;
      case StubAction::Kind::Trickle:
        for (char byte : action.bytes) {
          if (!send_bytes(client, std::string_view(&byte, 1))) {
            go_on = false;
            break;
          }
          // Returns early only when the stub is told to stop.
          pollfd stop{m_stop_pipe[0], POLLIN, 0};
          // The poll on the pipe alone serves as the sleep: it returns 0 after the interval, and
          // anything else (the stop, or an error) ends the script.
          if (::poll(&stop, 1, static_cast<int>(action.interval.count())) != 0) {
            go_on = false;
            break;
          }
        }
        break;
      case StubAction::Kind::Pause: {
        pollfd stop{m_stop_pipe[0], POLLIN, 0};
        // A pause lets the script go on only when its whole interval passes without the stop.
        go_on = ::poll(&stop, 1, static_cast<int>(action.interval.count())) == 0;
        break;
      }
      case StubAction::Kind::StaySilent:
        // Until the client closes (readable with nothing to read) or the stop.
        while (wait_for(client, POLLIN, kLongestWait)) {
          char sink[256];
          if (::recv(client, sink, sizeof sink, 0) <= 0) break;
        }
        break;
      case StubAction::Kind::Reset: {
        // l_onoff 1 with l_linger 0 makes the close below send a reset instead of an orderly
        // shutdown.
        const linger abortive{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        // No action after a reset runs; the socket is closed straight away.
        go_on = false;
        break;
      }
    }
    if (!go_on) break;
  }
  ::close(client);
}

RefusingPort::RefusingPort() : m_socket(bind_loopback(m_port)) {}
RefusingPort::~RefusingPort() { ::close(m_socket); }
ExplorerEndpoint RefusingPort::endpoint() const { return {{127, 0, 0, 1}, m_port}; }

}  // namespace tessal::node::test_support
