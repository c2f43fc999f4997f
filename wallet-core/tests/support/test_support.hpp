// Small helpers for the wallet-core tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessal::test {

// Decodes hex digits of either case; throws on odd length or a non-hex digit.
std::vector<std::uint8_t> from_hex(std::string_view hex);
std::string to_hex(const std::uint8_t* data, std::size_t size);

template <class Bytes>
std::string to_hex(const Bytes& bytes) {
  return to_hex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// A file under the repository's test-vector folder.
std::filesystem::path vector_path(std::string_view relative);
nlohmann::json load_json_vectors(std::string_view relative);
std::string read_text_file(const std::filesystem::path& path);

}  // namespace tessal::test
