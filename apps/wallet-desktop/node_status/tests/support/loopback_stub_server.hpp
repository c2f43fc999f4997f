// A scripted TCP server on 127.0.0.1 for the status-check tests and the
// benchmark. It listens on an ephemeral port, serves a fixed number of
// connections one after another from a thread of its own, reads each request
// up to its empty line, then plays its script and closes. Every wait is
// bounded (10 s at most), and the destructor stops whatever is running.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "explorer_exchange.hpp"

namespace tessal::node::test_support {

struct StubAction {
  enum class Kind : std::uint8_t {
    Send,        // write the bytes at once
    Trickle,     // write the bytes one at a time, `interval` apart
    Pause,       // wait `interval`
    StaySilent,  // send nothing until the client closes or the stub stops
    Reset,       // abortive close: the client sees a connection reset
  };
  Kind kind = Kind::Send;
  std::string bytes;
  std::chrono::milliseconds interval{0};

  [[nodiscard]] static StubAction send(std::string bytes);
  [[nodiscard]] static StubAction trickle(std::string bytes, std::chrono::milliseconds interval);
  [[nodiscard]] static StubAction pause(std::chrono::milliseconds duration);
  [[nodiscard]] static StubAction stay_silent();
  [[nodiscard]] static StubAction reset();
};

using StubScript = std::vector<StubAction>;

// "HTTP/1.1 <code> Stub", a Content-Length of the body, the empty line, the body.
[[nodiscard]] std::string http_response(std::uint16_t status_code, std::string_view body);

class LoopbackStubServer {
 public:
  explicit LoopbackStubServer(StubScript script, int connection_count = 1);
  ~LoopbackStubServer();
  LoopbackStubServer(const LoopbackStubServer&) = delete;
  LoopbackStubServer& operator=(const LoopbackStubServer&) = delete;

  [[nodiscard]] ExplorerEndpoint endpoint() const;
  // The request bytes read on each connection so far.
  [[nodiscard]] std::vector<std::string> requests() const;

 private:
  void serve();
  void serve_connection(int client);
  // Waits for `descriptor` to be readable (or writable) or for the stop
  // signal; false on stop, time-out or error.
  [[nodiscard]] bool wait_for(int descriptor, short events, std::chrono::milliseconds timeout) const;

  StubScript m_script;
  int m_connection_count;
  int m_listener = -1;
  int m_stop_pipe[2] = {-1, -1};
  std::uint16_t m_port = 0;
  mutable std::mutex m_mutex;
  std::vector<std::string> m_requests;
  std::thread m_thread;
};

// A port on 127.0.0.1 that is bound but never listens, so a connection to it
// is refused; the port stays taken while the object lives.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  [[nodiscard]] ExplorerEndpoint endpoint() const;

 private:
  int m_socket = -1;
  std::uint16_t m_port = 0;
};

}  // namespace tessal::node::test_support
