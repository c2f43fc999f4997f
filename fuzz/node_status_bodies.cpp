// Arbitrary bytes as the explorer's status body and error body. Both readers
// must agree with an independent JSON parser: a body that parser accepts is
// never called malformed (a leading byte-order mark and zero bytes aside,
// which that parser lets through and JSON does not allow), and a status body
// that is read decodes to the same strings the parser finds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "explorer_answer.hpp"
#include "explorer_response_readers.hpp"

namespace {

using tessal::node::JsonBodyError;

bool parser_applies(std::string_view body) {
  return body.find('\0') == std::string_view::npos && body.substr(0, 3) != "\xEF\xBB\xBF";
}

void check_status_agrees(std::string_view body, const tessal::node::ExplorerStatusResponse& read) {
  const nlohmann::json parsed = nlohmann::json::parse(body);  // throws, and so fails, if it disagrees
  const std::string fields[4] = {read.network_id, read.height, read.tip_hash, read.cumulative_work};
  if (parsed.is_array()) {
    if (parsed.size() != 4) std::abort();
    for (std::size_t index = 0; index < 4; ++index) {
      if (parsed[index].get<std::string>() != fields[index]) std::abort();
    }
    return;
  }
  static const char* const kKeys[4] = {"network_id", "height", "tip_hash", "cumulative_work"};
  if (!parsed.is_object() || parsed.size() != 4) std::abort();
  for (std::size_t index = 0; index < 4; ++index) {
    if (parsed.at(kKeys[index]).get<std::string>() != fields[index]) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto status = tessal::node::read_explorer_status_response(body);
  const auto error = tessal::node::read_explorer_error_response(body);

  if (parser_applies(body) && nlohmann::json::accept(body)) {
    if (status == tessal::fail(JsonBodyError::Malformed)) std::abort();
    if (error == tessal::fail(JsonBodyError::Malformed)) std::abort();
  }
  if (status) check_status_agrees(body, *status);
  if (error) {
    // The parser refuses numbers beyond double range, which the reader skips
    // as the valid JSON they are; otherwise both see the same one word.
    const nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (!parsed.is_discarded()) {
      const nlohmann::json& word = parsed.is_array() ? parsed.at(0) : parsed.at("error");
      if ((parsed.is_array() && parsed.size() != 1) || word.get<std::string>() != error->error) std::abort();
    }
  }

  for (const std::uint16_t status_code : {200, 503}) {
    const auto judged = tessal::node::evaluate_explorer_answer(status_code, body);
    if (judged.message.empty()) std::abort();
  }
  return 0;
}
