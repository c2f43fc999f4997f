// Shared by the ML-DSA-87 vector tests: each vector file is parsed once per
// test program, and hex fields come out as fixed-size spans.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "test_support.hpp"

namespace tessal::pq::ml_dsa::test {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

inline const Json& vector_file(const std::string& name) {
  static std::map<std::string, Json> cache;
  auto found = cache.find(name);
  if (found == cache.end()) found = cache.emplace(name, tessal::test::load_json_vectors("ml-dsa-87/" + name)).first;
  return found->second;
}

// A hex field; an absent field reads as empty (Wycheproof omits empty ctx).
inline Bytes hex_field(const Json& object, const char* key) {
  if (!object.contains(key) || object.at(key).is_null()) return {};
  return tessal::test::from_hex(object.at(key).get<std::string>());
}

template <std::size_t Size>
std::span<const std::uint8_t, Size> exactly(const Bytes& bytes) {
  if (bytes.size() != Size) throw std::length_error("vector field has the wrong length");
  return std::span<const std::uint8_t, Size>(bytes.data(), Size);
}

inline std::string case_name(const Json& test) { return "tcId " + std::to_string(test.at("tcId").get<int>()); }

inline bool has_flag(const Json& test, const std::string& flag) {
  for (const Json& value : test.at("flags")) {
    if (value.get<std::string>() == flag) return true;
  }
  return false;
}

}  // namespace tessal::pq::ml_dsa::test
