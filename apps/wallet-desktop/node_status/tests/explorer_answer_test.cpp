// Every outcome of the node's answer, each served by a real server on
// 127.0.0.1 and read through the whole status check.
#include <gtest/gtest.h>

#include <string>

#include "local_node_status_printer.hpp"
#include "loopback_stub_server.hpp"
#include "node_status_messages.hpp"
#include "probe_explorer.hpp"
#include "tessal/core/network_profile.hpp"

namespace tessal::node {
namespace {

using test_support::LoopbackStubServer;
using test_support::StubAction;

// The mainnet profile id in hex, 64 characters; rows make it one shorter or one longer to show
// that the length must match exactly.
const std::string kNetwork = NetworkProfileId::mainnet().to_hex();
// Both this and kWork are 64 lower-case hex digits, the length the format checks require.
const std::string kTip = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
const std::string kWork = "0000000000000000000000000000000000000000000000000000000000abcdef";

// Folds only ASCII letters, which is enough to show that the network id is matched regardless of
// case while a tip hash is passed on unchanged.
std::string upper_case(std::string text) {
  for (char& character : text) {
    if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 'a' + 'A');
  }
  return text;
}

// A different profile id whose hex has the same length, so only the content differs.
std::string other_network() {
  NetworkProfileId other = NetworkProfileId::mainnet();
  other.bytes[11] = 'T';  // "Tessal-TSL-Testnet-..." would differ the same way
  return other.to_hex();
}

// The four-key object form; each field is inserted as given, so a row can break exactly one field.
std::string status_body(const std::string& network, const std::string& height, const std::string& tip,
                        const std::string& work) {
  return R"({"network_id":")" + network + R"(","height":")" + height + R"(","tip_hash":")" + tip +
         R"(","cumulative_work":")" + work + R"("})";
}

// api_reachable is true in every expected status here because the server always answers; height
// and tip stay empty unless connected() sets them.
LocalNodeStatus outcome(bool chain_initialized, std::optional<bool> network_matches, std::string_view message) {
  LocalNodeStatus status;
  status.api_reachable = true;
  status.chain_initialized = chain_initialized;
  status.network_matches = network_matches;
  status.message = std::string(message);
  return status;
}

// Expected for a good body; height and tip are the strings as sent, so "+000123" stays as it is.
LocalNodeStatus connected(std::string height, std::string tip) {
  LocalNodeStatus status = outcome(true, true, kConnectedMessage);
  status.height = std::move(height);
  status.tip_hash = std::move(tip);
  return status;
}

// A chain or read failure leaves the network unknown (nullopt); kOtherNetwork still counts the
// chain as initialized, and kBadFormat keeps network_matches true because the id is checked, and
// passes, before the other fields.
const LocalNodeStatus kChainNotReady = outcome(false, std::nullopt, kChainNotReadyMessage);
const LocalNodeStatus kChainDataUnavailable = outcome(false, std::nullopt, kChainDataUnavailableMessage);
const LocalNodeStatus kUnreadableStatus = outcome(false, std::nullopt, kUnreadableStatusMessage);
const LocalNodeStatus kOtherNetwork = outcome(true, false, kOtherNetworkMessage);
const LocalNodeStatus kBadFormat = outcome(false, true, kBadFormatMessage);

// A code from 200 to 299 reads the status body, while 199 and 300 take the error path. An
// unreadable body gives kUnreadableStatus. The network id is compared first, so a wrong id wins
// over any bad field. Then the height must be an unsigned 64-bit decimal with an optional plus,
// and tip and work must be 64 hex digits. Height and tip are handed on as received, after JSON
// escapes are decoded.
TEST(ExplorerAnswer, EveryOutcomeFromStatusCodeAndBody) {
  struct Case {
    std::string name;
    std::uint16_t status_code;
    std::string body;
    LocalNodeStatus expected;
  };
  // Other codes read the error body: only the exact lower-case word chain_not_initialized gives
  // kChainNotReady, while any other word, a repeated key or an unreadable body gives
  // kChainDataUnavailable.
  const Case cases[] = {
      {"connected", 200, status_body(kNetwork, "123", kTip, kWork), connected("123", kTip)},
      {"network id in upper case", 200, status_body(upper_case(kNetwork), "1", kTip, kWork), connected("1", kTip)},
      {"texts passed on as received", 200, status_body(kNetwork, "+000123", upper_case(kTip), kWork),
       connected("+000123", upper_case(kTip))},
      {"largest height", 299, status_body(kNetwork, "18446744073709551615", kTip, kWork),
       connected("18446744073709551615", kTip)},
      {"array form", 201, R"([")" + kNetwork + R"(","7",")" + kTip + R"(",")" + kWork + R"("])", connected("7", kTip)},
      {"escapes decoded before the checks", 200, status_body(kNetwork, R"(\u0034\u0032)", kTip, kWork),
       connected("42", kTip)},

      {"fifth key", 200,
       R"({"network_id":")" + kNetwork + R"(","height":"1","tip_hash":")" + kTip + R"(","cumulative_work":")" + kWork +
           R"(","version":"1"})",
       kUnreadableStatus},
      {"height as a number", 200,
       R"({"network_id":")" + kNetwork + R"(","height":1,"tip_hash":")" + kTip + R"(","cumulative_work":")" + kWork +
           R"("})",
       kUnreadableStatus},
      {"repeated key", 200,
       R"({"network_id":")" + kNetwork + R"(","network_id":")" + kNetwork + R"(","height":"1","tip_hash":")" + kTip +
           R"(","cumulative_work":")" + kWork + R"("})",
       kUnreadableStatus},
      {"error body with a success code", 200, R"({"error":"chain_not_initialized"})", kUnreadableStatus},
      {"204 with an empty body", 204, "", kUnreadableStatus},
      {"text after the value", 200, status_body(kNetwork, "1", kTip, kWork) + "x", kUnreadableStatus},

      {"network id one short, empty height", 200, status_body(kNetwork.substr(0, 63), "", kTip, kWork), kOtherNetwork},
      {"network id one long", 200, status_body(kNetwork + "0", "1", kTip, kWork), kOtherNetwork},
      {"another profile", 200, status_body(other_network(), "1", kTip, kWork), kOtherNetwork},
      {"another network, every field bad", 200, status_body("mainnet", "-1", "", ""), kOtherNetwork},

      {"height 2^64", 200, status_body(kNetwork, "18446744073709551616", kTip, kWork), kBadFormat},
      {"empty height", 200, status_body(kNetwork, "", kTip, kWork), kBadFormat},
      {"lone plus", 200, status_body(kNetwork, "+", kTip, kWork), kBadFormat},
      {"negative height", 200, status_body(kNetwork, "-1", kTip, kWork), kBadFormat},
      {"tip hash of 63", 200, status_body(kNetwork, "1", kTip.substr(1), kWork), kBadFormat},
      {"tip hash of 65", 200, status_body(kNetwork, "1", kTip + "0", kWork), kBadFormat},
      {"tip hash with a g", 200, status_body(kNetwork, "1", "g" + kTip.substr(1), kWork), kBadFormat},
      {"cumulative work of 63", 200, status_body(kNetwork, "1", kTip, kWork.substr(1)), kBadFormat},
      {"cumulative work not hex", 200, status_body(kNetwork, "1", kTip, kWork.substr(1) + "z"), kBadFormat},

      {"chain not initialized, extra key skipped", 503,
       R"({"error":"chain_not_initialized","detail":{"since":[1,2]}})", kChainNotReady},
      {"chain not initialized, array form", 500, R"( ["chain_not_initialized"] )", kChainNotReady},
      {"chain not initialized, other letter case", 503, R"({"error":"Chain_Not_Initialized"})",
       kChainDataUnavailable},
      {"503 with an empty body", 503, "", kChainDataUnavailable},
      {"503 with an HTML page", 503, "<html><body>Service Unavailable</body></html>", kChainDataUnavailable},
      {"other error word", 404, R"({"error":"not_found"})", kChainDataUnavailable},
      {"error word twice", 503, R"({"error":"chain_not_initialized","error":"chain_not_initialized"})",
       kChainDataUnavailable},
      {"status body with a redirect code", 300, status_body(kNetwork, "1", kTip, kWork), kChainDataUnavailable},
      {"status body with code 199", 199, status_body(kNetwork, "1", kTip, kWork), kChainDataUnavailable},
  };
  // A fresh stub serves each row, one row after another; the row's code and body are wrapped into
  // one HTTP answer.
  for (const Case& test : cases) {
    const LoopbackStubServer stub({StubAction::send(test_support::http_response(test.status_code, test.body))});
    EXPECT_EQ(probe_explorer_at(stub.endpoint()), test.expected) << test.name;
  }
}

}  // namespace
}  // namespace tessal::node
