/*
 * Converts between bytes and hex text, and loads test-vector files. load_json_vectors chains
 * vector_path, read_text_file and a JSON parse.
 */
#include "test_support.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tessal::test {
namespace {

// Maps one digit to 0 through 15 and accepts either case.
int hex_value(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  throw std::invalid_argument("not a hex digit");
}

}  // namespace

std::vector<std::uint8_t> from_hex(std::string_view hex) {
  // An odd length is rejected before any buffer is allocated.
  if (hex.size() % 2 != 0) throw std::invalid_argument("odd hex length");
  std::vector<std::uint8_t> bytes(hex.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // For example, "aF" gives 10*16+15 = 175.
    bytes[i] = static_cast<std::uint8_t>(hex_value(hex[2 * i]) * 16 + hex_value(hex[2 * i + 1]));
  }
  return bytes;
}

std::string to_hex(const std::uint8_t* data, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    // High nibble first and always lowercase, so 0xA7 gives "a7". Uppercase input therefore does
    // not round-trip unchanged.
    hex.push_back(kDigits[data[i] >> 4]);
    hex.push_back(kDigits[data[i] & 0x0f]);
  }
  return hex;
}

std::filesystem::path vector_path(std::string_view relative) {
  return std::filesystem::path(TESSAL_TEST_VECTORS) / relative;
}

std::string read_text_file(const std::filesystem::path& path) {
  // Binary mode keeps the bytes unchanged, with no newline translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  std::ostringstream content;
  // Streams the whole file, so an empty file yields an empty string.
  content << in.rdbuf();
  return content.str();
}

nlohmann::json load_json_vectors(std::string_view relative) {
  return nlohmann::json::parse(read_text_file(vector_path(relative)));
}

}  // namespace tessal::test
