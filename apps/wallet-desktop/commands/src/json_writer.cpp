/*
 * Writes compact JSON into one string and decides on commas from two flags: first_in_container_
 * suppresses the comma before a container's first value, and after_key_ suppresses it before the
 * value that follows a key. Strings are escaped byte by byte, byte lists become arrays of numbers,
 * and 128-bit integers get their own decimal text.
 */
#include "tessal/commands/json_writer.hpp"

#include <algorithm>

namespace tessal::commands {

void JsonWriter::separate() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // A key's string also passes through here, so commas between members are placed before each key
  // and never between a key and its value.
  if (!first_in_container_) out_ += ',';
  first_in_container_ = false;
}

void JsonWriter::open(char bracket) {
  separate();
  out_ += bracket;
  first_in_container_ = true;
}

void JsonWriter::close(char bracket) {
  out_ += bracket;
  first_in_container_ = false;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  string(name);
  out_ += ':';
  after_key_ = true;
  return *this;
}

void JsonWriter::string(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  separate();
  out_ += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out_ += "\\\""; break;
      case '\\': out_ += "\\\\"; break;
      case '\b': out_ += "\\b"; break;
      case '\t': out_ += "\\t"; break;
      case '\n': out_ += "\\n"; break;
      case '\f': out_ += "\\f"; break;
      case '\r': out_ += "\\r"; break;
      default:
        if (byte < 0x20) {
          out_ += "\\u00";
          out_ += kHex[byte >> 4];
          out_ += kHex[byte & 0x0f];
        } else {
          out_ += c;
        }
    }
  }
  out_ += '"';
}

void JsonWriter::bytes(std::span<const std::uint8_t> values) {
  separate();
  out_ += '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i != 0) out_ += ',';
    out_ += std::to_string(values[i]);
  }
  out_ += ']';
}

// Zero is handled first because the loop would produce no digits for it.
std::string decimal_text(uint128 value) {
  if (value == 0) return "0";
  std::string digits;
  while (value != 0) {
    // Digits are collected least significant first and then reversed; for example, 120 collects 0,
    // 2, 1 and becomes 120.
    digits.push_back(static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  }
  std::reverse(digits.begin(), digits.end());
  return digits;
}

}  // namespace tessal::commands
