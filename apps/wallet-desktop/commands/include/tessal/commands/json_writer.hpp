// A compact JSON writer with exactly the escaping the page relies on: the
// quote, the backslash and U+0000..U+001F escaped (\b \t \n \f \r, the rest as
// \u00xx), every other character written unchanged in UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tessal/core/bytes.hpp"

namespace tessal::commands {

class JsonWriter {
 public:
  void begin_object() { open('{'); }
  void end_object() { close('}'); }

  JsonWriter& key(std::string_view name);

  void string(std::string_view text);
  void boolean(bool value) { raw(value ? "true" : "false"); }
  void null() { raw("null"); }
  void unsigned_number(std::uint64_t value) { raw(std::to_string(value)); }
  // A byte sequence as an array of decimal numbers.
  void bytes(std::span<const std::uint8_t> values);

  void optional_string(const std::optional<std::string>& text) { text ? string(*text) : null(); }

  [[nodiscard]] std::string take() && { return std::move(out_); }

 private:
  void separate();
  void raw(std::string_view token) {
    separate();
    out_ += token;
  }
  void open(char bracket);
  void close(char bracket);

  std::string out_;
  bool first_in_container_ = true;
  bool after_key_ = false;
};

// Decimal digits of an unsigned 128-bit number, "0" for zero.
[[nodiscard]] std::string decimal_text(uint128 value);

}  // namespace tessal::commands
