// The two JSON bodies the local explorer answers with: its status (for a 2xx
// answer) and its error word (for any other). Both readers are strict: the
// body is one JSON value with only JSON white space around it.
#pragma once

#include <string>
#include <string_view>

#include "json_reader.hpp"
#include "tessal/core/expected.hpp"

namespace tessal::node {

// An object with exactly the keys network_id, height, tip_hash and
// cumulative_work, each once and each a string; or an array of exactly four
// strings in that order. Values are decoded, not yet checked.
struct ExplorerStatusResponse {
  std::string network_id;
  std::string height;
  std::string tip_hash;
  std::string cumulative_work;
};

// An object in which `error` occurs exactly once, as a string, every other
// member skipped whatever its value; or an array of exactly one string.
struct ExplorerErrorResponse {
  std::string error;
};

[[nodiscard]] Expected<ExplorerStatusResponse, JsonBodyError> read_explorer_status_response(std::string_view body);

[[nodiscard]] Expected<ExplorerErrorResponse, JsonBodyError> read_explorer_error_response(std::string_view body);

}  // namespace tessal::node
