// The status check must end about 2 s after its request however the node
// behaves (not 4 or 6 s: one deadline for the whole read, not one per
// receive), and a normal answer should cost well under a millisecond.
//   build/release/bench/bench_node_status
#include <benchmark/benchmark.h>

#include <climits>
#include <string>

#include "explorer_answer.hpp"
#include "http_response_reader.hpp"
#include "loopback_stub_server.hpp"
#include "node_status_messages.hpp"
#include "probe_explorer.hpp"
#include "tessal/core/network_profile.hpp"

namespace tessal::node {
namespace {

using namespace std::chrono_literals;
using test_support::LoopbackStubServer;
using test_support::StubAction;

std::string status_body() {
  const std::string hash(64, 'a');
  return R"({"network_id":")" + NetworkProfileId::mainnet().to_hex() + R"(","height":"123456","tip_hash":")" + hash +
         R"(","cumulative_work":")" + hash + R"("})";
}

void probe_until_done(benchmark::State& state, const LoopbackStubServer& stub, std::string_view expected_message) {
  for (auto _ : state) {
    const LocalNodeStatus status = probe_explorer_at(stub.endpoint());
    if (status.message != expected_message) {
      state.SkipWithError(("unexpected outcome: " + status.message).c_str());
      break;
    }
  }
}

// A node that accepts and never answers.
void BM_ProbeSilentNode(benchmark::State& state) {
  const LoopbackStubServer stub({StubAction::stay_silent()}, INT_MAX);
  probe_until_done(state, stub, exchange_failure_message(ExchangeError::ResponseTimedOut));
}
BENCHMARK(BM_ProbeSilentNode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A node that sends one byte every 100 ms, so that every single receive
// succeeds well within its own time-out.
void BM_ProbeTricklingNode(benchmark::State& state) {
  const LoopbackStubServer stub({StubAction::trickle(std::string(100, 'x'), 100ms)}, INT_MAX);
  probe_until_done(state, stub, exchange_failure_message(ExchangeError::ResponseTimedOut));
}
BENCHMARK(BM_ProbeTricklingNode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A node that answers at once: one whole exchange over loopback.
void BM_ProbeAnsweringNode(benchmark::State& state) {
  const std::string body = status_body();
  const LoopbackStubServer stub({StubAction::send(test_support::http_response(200, body))}, INT_MAX);
  probe_until_done(state, stub, kConnectedMessage);
}
BENCHMARK(BM_ProbeAnsweringNode)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Reading and judging a normal answer, without the socket.
void BM_ReadAnswer(benchmark::State& state) {
  const std::string response = test_support::http_response(200, status_body());
  for (auto _ : state) {
    const auto read = read_http_response(response);
    LocalNodeStatus status = evaluate_explorer_answer(read->status_code, read->body);
    benchmark::DoNotOptimize(status);
  }
}
BENCHMARK(BM_ReadAnswer)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessal::node
