// The Winsock transport of the status check against a one-shot server on
// 127.0.0.1 (an ephemeral port) that reads the request and plays one answer.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <future>
#include <string>
#include <thread>

#include "explorer_exchange.hpp"

namespace tessal::node {
namespace {

// Listens on a loopback port picked by the system, because the bound port is zero, and serves one
// connection on a background thread; if any set-up step fails, port_ stays 0, ready() is false and
// no thread starts.
class OneShotServer {
 public:
  // `answer` is sent after the whole request has arrived; then the connection closes.
  explicit OneShotServer(std::string answer) {
    WSADATA data{};
    // Remembered so that the destructor calls WSACleanup only after a successful start.
    started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // An in-out size: it is passed to bind, then refreshed by getsockname, which also fills in the
    // chosen port.
    int length = sizeof address;
    if (listener_ == INVALID_SOCKET || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 1) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    // The thread uses listener_ through `this`, so the destructor waits on the future before it
    // closes the socket.
    request_ = std::async(std::launch::async, [this, answer = std::move(answer)] { return serve(answer); });
  }
  ~OneShotServer() {
    if (request_.valid()) request_.wait();
    if (listener_ != INVALID_SOCKET) ::closesocket(listener_);
    if (started_) ::WSACleanup();
  }
  OneShotServer(const OneShotServer&) = delete;
  OneShotServer& operator=(const OneShotServer&) = delete;

  [[nodiscard]] ExplorerEndpoint endpoint() const { return {{127, 0, 0, 1}, port_}; }
  [[nodiscard]] bool ready() const { return port_ != 0; }
  // Blocks until the served connection ends; it can be called once, and afterwards the destructor
  // no longer waits.
  std::string request() { return request_.get(); }

 private:
  // Reads only until the blank line that ends the request head, then sends the whole answer in a
  // loop because send may take only part of it, and half-closes so the client sees the end of the
  // stream.
  std::string serve(const std::string& answer) {
    const SOCKET peer = ::accept(listener_, nullptr, nullptr);
    if (peer == INVALID_SOCKET) return {};
    std::string received;
    char chunk[512];
    while (received.find("\r\n\r\n") == std::string::npos) {
      const int got = ::recv(peer, chunk, sizeof chunk, 0);
      if (got <= 0) break;
      received.append(chunk, static_cast<std::size_t>(got));
    }
    std::string_view rest = answer;
    while (!rest.empty()) {
      const int sent = ::send(peer, rest.data(), static_cast<int>(rest.size()), 0);
      if (sent <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(sent));
    }
    ::shutdown(peer, SD_SEND);
    ::closesocket(peer);
    return received;
  }

  bool started_ = false;
  SOCKET listener_ = INVALID_SOCKET;
  std::uint16_t port_ = 0;
  std::future<std::string> request_;
};

// The exchange returns raw bytes without HTTP checks, so an empty answer succeeds; 16,384 bytes
// come back whole and one more byte fails; the request is checked in every row, including the
// failing one.
TEST(ExchangeWindows, SendsTheRequestAndReturnsEveryByteUpToTheLimit) {
  const std::string small = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}";
  const struct {
    const char* label;
    std::string answer;
    bool too_large;
  } cases[] = {
      {"small answer", small, false},
      {"empty answer", "", false},
      {"exactly the limit", std::string(kMaxResponseBytes, 'x'), false},
      {"one byte over", std::string(kMaxResponseBytes + 1, 'x'), true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.label);
    OneShotServer server(row.answer);
    ASSERT_TRUE(server.ready());
    const auto result = exchange_with_explorer(server.endpoint());
    if (row.too_large) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error(), ExchangeError::ResponseTooLarge);
    } else {
      ASSERT_TRUE(result);
      EXPECT_EQ(*result, row.answer);
    }
    EXPECT_EQ(server.request(), kExplorerStatusRequest);
  }
}

TEST(ExchangeWindows, NoListenerIsAConnectFailure) {
  std::uint16_t port = 0;
  {
    OneShotServer closed("");  // only to learn a free port; it is closed again below
    ASSERT_TRUE(closed.ready());
    port = closed.endpoint().port;
    // Let its accept end: connect once and leave.
    (void)exchange_with_explorer(closed.endpoint());
  }
  // With that listener closed, a connection to the same port is refused and reported as
  // ConnectFailed.
  const auto result = exchange_with_explorer({{127, 0, 0, 1}, port});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), ExchangeError::ConnectFailed);
}

}  // namespace
}  // namespace tessal::node
