// The transport and HTTP failures of the status check, each against a real
// server on 127.0.0.1 that plays one behaviour. The rows run at once, each on
// its own thread, so the three time-out rows cost about 2 s together.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "local_node_status_printer.hpp"
#include "loopback_stub_server.hpp"
#include "node_status_messages.hpp"
#include "probe_explorer.hpp"
#include "tessal/core/network_profile.hpp"

namespace tessal::node {
namespace {

using namespace std::chrono_literals;
using test_support::LoopbackStubServer;
using test_support::RefusingPort;
using test_support::StubAction;
using test_support::StubScript;
using Clock = std::chrono::steady_clock;

// Only to catch a hang; the timing itself is measured by the benchmark.
constexpr auto kHangBound = 5s;

// Sixty-four hex digits, used as both tip_hash and cumulative_work so that valid_body passes every
// format check and connected() can expect it back as the tip.
const std::string kTip(64, 'a');

// The four-key status object for the mainnet profile at height "9"; every successful row expects
// exactly connected() from it.
std::string valid_body() {
  return R"({"network_id":")" + NetworkProfileId::mainnet().to_hex() + R"(","height":"9","tip_hash":")" + kTip +
         R"(","cumulative_work":")" + kTip + R"("})";
}

// A valid answer of exactly `total` bytes: the JSON body padded with blanks.
std::string valid_response_of_size(std::size_t total) {
  // Only the padding varies with `total`; the JSON stays the same, and trailing blanks after it
  // still leave a readable body.
  const std::string body = valid_body();
  // The length field is fixed at five digits, so this head is always 42 bytes whatever the body
  // length; for a total of 16,384 the body gets 16,342 bytes, and everything past the JSON is
  // spaces.
  const std::string head_without_length = "HTTP/1.1 200 OK\r\nContent-Length: 00000\r\n\r\n";
  const std::size_t body_length = total - head_without_length.size();
  std::string length = std::to_string(body_length);
  // Zero-pads to five digits, which the length parser accepts as leading zeros; this layout needs
  // a body length below 100,000.
  length.insert(0, 5 - length.size(), '0');
  return "HTTP/1.1 200 OK\r\nContent-Length: " + length + "\r\n\r\n" + body + std::string(body_length - body.size(), ' ');
}

// Pads one header with 'p' so the blank line starts at byte `offset`; the head is 28 bytes, so
// 8193 gives 8165 padding bytes and a header end one byte past the 8192 limit.
std::string header_end_after(std::size_t offset) {
  const std::string head = "HTTP/1.1 200 OK\r\nX-Padding: ";
  return head + std::string(offset - head.size(), 'p') + "\r\n\r\n";
}

// What the full check reports for valid_body: reachable, chain ready, same network, and height and
// tip passed on as sent.
LocalNodeStatus connected() {
  LocalNodeStatus status;
  status.api_reachable = true;
  status.chain_initialized = true;
  status.network_matches = true;
  status.height = "9";
  status.tip_hash = kTip;
  status.message = std::string(kConnectedMessage);
  return status;
}

// Both overloads give the unreachable status carrying the message for that error, so a row names
// its expected failure by error value rather than by text.
LocalNodeStatus failed(ExchangeError error) {
  return LocalNodeStatus::unreachable(std::string(exchange_failure_message(error)));
}
LocalNodeStatus failed(HttpResponseError error) {
  return LocalNodeStatus::unreachable(std::string(http_failure_message(error)));
}

// Refusing rows probe a RefusingPort where nothing accepts, so no request is recorded; Stub rows
// serve the row's script.
enum class Listener : std::uint8_t { Stub, Refusing };
// AfterDeadline rows must also take at least 1.9 s, which shows the probe really waited for its
// deadline.
enum class Timing : std::uint8_t { Prompt, AfterDeadline };

struct Case {
  std::string name;
  Listener listener;
  StubScript script;
  LocalNodeStatus expected;
  Timing timing = Timing::Prompt;
};

struct Observed {
  LocalNodeStatus status;
  Clock::duration elapsed{};
  std::vector<std::string> requests;
};

// Runs on its own thread per row; the listener is set up before the clock starts, so `elapsed`
// covers only the probe call.
Observed run_case(const Case& test) {
  Observed observed;
  if (test.listener == Listener::Refusing) {
    const RefusingPort port;
    const auto start = Clock::now();
    observed.status = probe_explorer_at(port.endpoint());
    observed.elapsed = Clock::now() - start;
    return observed;
  }
  const LoopbackStubServer stub(test.script);
  const auto start = Clock::now();
  observed.status = probe_explorer_at(stub.endpoint());
  observed.elapsed = Clock::now() - start;
  // Copied while the stub is still alive, since it is destroyed on return.
  observed.requests = stub.requests();
  return observed;
}

TEST(ExplorerExchange, EveryTransportAndHttpFailure) {
  // A head whose Content-Length matches valid_body; rows append the body, send it in pieces or cut
  // it short.
  const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(valid_body().size()) + "\r\n\r\n";
  // Three rows must succeed, then come the transport errors and then the HTTP ones. The
  // open-connection row shows that the exchange waits for the peer to close rather than stopping
  // at Content-Length. A 16,385-byte answer fails in the transport before any HTTP rule runs,
  // while a close with no bytes reaches the HTTP reader as an empty response.
  const Case cases[] = {
      {"complete answer", Listener::Stub, {StubAction::send(answer + valid_body())}, connected()},
      {"answer in pieces before the deadline", Listener::Stub,
       {StubAction::send(answer.substr(0, 10)), StubAction::pause(300ms), StubAction::send(answer.substr(10)),
        StubAction::pause(300ms), StubAction::send(valid_body())},
       connected()},
      {"exactly 16,384 bytes", Listener::Stub, {StubAction::send(valid_response_of_size(16384))}, connected()},

      {"nothing listening", Listener::Refusing, {}, failed(ExchangeError::ConnectFailed)},
      {"accepts and never answers", Listener::Stub, {StubAction::stay_silent()},
       failed(ExchangeError::ResponseTimedOut), Timing::AfterDeadline},
      {"complete answer, connection kept open", Listener::Stub,
       {StubAction::send(answer + valid_body()), StubAction::stay_silent()}, failed(ExchangeError::ResponseTimedOut),
       Timing::AfterDeadline},
      {"one byte per 100 ms past the deadline", Listener::Stub,
       {StubAction::trickle(answer + valid_body(), 100ms)}, failed(ExchangeError::ResponseTimedOut),
       Timing::AfterDeadline},
      {"connection reset", Listener::Stub, {StubAction::send("HTTP/1.1 200"), StubAction::reset()},
       failed(ExchangeError::ResponseTimedOut)},
      {"16,385 bytes", Listener::Stub, {StubAction::send(valid_response_of_size(16384) + " ")},
       failed(ExchangeError::ResponseTooLarge)},

      {"closes without answering", Listener::Stub, {}, failed(HttpResponseError::MissingHeaderEnd)},
      {"no header end", Listener::Stub, {StubAction::send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n")},
       failed(HttpResponseError::MissingHeaderEnd)},
      {"header end after 8192", Listener::Stub, {StubAction::send(header_end_after(8193))},
       failed(HttpResponseError::HeadersTooLarge)},
      {"invalid UTF-8 in the headers", Listener::Stub,
       {StubAction::send("HTTP/1.1 200 OK\r\nServer: \xFF\r\n\r\n" + valid_body())},
       failed(HttpResponseError::HeadersNotUtf8)},
      {"HTTP/2 200", Listener::Stub, {StubAction::send("HTTP/2 200\r\n\r\n" + valid_body())},
       failed(HttpResponseError::BadStatusLine)},
      {"header line without colon", Listener::Stub, {StubAction::send("HTTP/1.1 200 OK\r\nbroken\r\n\r\n")},
       failed(HttpResponseError::HeaderLineWithoutColon)},
      {"two Content-Length headers", Listener::Stub,
       {StubAction::send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\n{}")},
       failed(HttpResponseError::RepeatedContentLength)},
      {"Content-Length not a number", Listener::Stub,
       {StubAction::send("HTTP/1.1 200 OK\r\nContent-Length: 0x10\r\n\r\n")}, failed(HttpResponseError::BadContentLength)},
      {"unknown transfer encoding", Listener::Stub,
       {StubAction::send("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n")},
       failed(HttpResponseError::UnknownTransferEncoding)},
      {"chunked encoding", Listener::Stub,
       {StubAction::send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n")},
       failed(HttpResponseError::ChunkedTransferEncoding)},
      {"declared length above 16,384", Listener::Stub,
       {StubAction::send("HTTP/1.1 200 OK\r\nContent-Length: 16385\r\n\r\n{}")},
       failed(HttpResponseError::DeclaredLengthTooLarge)},
      {"closes early", Listener::Stub, {StubAction::send(answer + valid_body().substr(0, 10))},
       failed(HttpResponseError::BodyLengthMismatch)},
  };

  // std::launch::async gives each row a thread, so the three timed-out rows overlap; std::cref is
  // enough because `cases` outlives every future.
  std::vector<std::future<Observed>> runs;
  for (const Case& test : cases) runs.push_back(std::async(std::launch::async, run_case, std::cref(test)));

  // Results are collected in row order; each get blocks until that row's probe ends.
  for (std::size_t index = 0; index < runs.size(); ++index) {
    const Case& test = cases[index];
    const Observed observed = runs[index].get();
    EXPECT_EQ(observed.status, test.expected) << test.name;
    EXPECT_LT(observed.elapsed, kHangBound) << test.name;
    if (test.timing == Timing::AfterDeadline) {
      // Not before the deadline: a deadline in the wrong unit would end far sooner.
      EXPECT_GE(observed.elapsed, 1900ms) << test.name;
    }
    // Even failing rows must have sent exactly one request, byte for byte the status request; a
    // refused connection must be reported well within the deadline.
    if (test.listener == Listener::Refusing) {
      EXPECT_LT(observed.elapsed, 1s) << "a refused connection is reported at once";
    } else {
      // ASSERT ends the whole test here, so the next line never indexes an empty list.
      ASSERT_EQ(observed.requests.size(), 1U) << test.name;
      EXPECT_EQ(observed.requests[0], kExplorerStatusRequest) << test.name;
    }
  }
}

// Steps that a real socket on this system cannot be made to fail.
TEST(ExplorerExchange, SocketSetUpFailuresHaveTheirOwnMessages) {
  // These set-up failures cannot be caused with a real socket, so only the mapping from error to
  // message is checked, against the exact wording shown to the user.
  const std::pair<ExchangeError, std::string_view> rows[] = {
      {ExchangeError::ReceiveTimeoutNotSet, "Не удалось настроить безопасный тайм-аут ответа узла."},
      {ExchangeError::SendTimeoutNotSet, "Не удалось настроить безопасный тайм-аут запроса к узлу."},
      {ExchangeError::RequestNotWritten, "Не удалось запросить статус локального обозревателя Tessal."},
      {ExchangeError::ReadDeadlineNotApplied, "Не удалось ограничить время ожидания ответа локального узла."},
  };
  for (const auto& [error, message] : rows) EXPECT_EQ(exchange_failure_message(error), message);
}

}  // namespace
}  // namespace tessal::node
