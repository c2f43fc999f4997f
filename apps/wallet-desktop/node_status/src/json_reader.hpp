// A small strict reader of JSON text (RFC 8259) for the node's answer bodies.
// It walks the text in place, so a body reader sees every object member in
// order, repeated keys included, and decides itself what a member means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tessal/core/expected.hpp"

namespace tessal::node {

// Why a body could not be read. Only the readers' callers look at the kind;
// the user never sees it.
enum class JsonBodyError : std::uint8_t {
  Malformed,        // not JSON text
  UnexpectedShape,  // JSON, but not the value kind or element count the body needs
  UnexpectedKey,    // a member the body does not allow
  RepeatedKey,      // a member that must occur once occurs again
  MissingKey,       // a member the body needs is absent
};

class JsonCursor {
 public:
  explicit JsonCursor(std::string_view text) noexcept : m_text(text) {}

  // Skips JSON white space: space, tab, line feed and carriage return.
  void skip_white_space() noexcept;

  // After white space: true when the whole text has been read.
  [[nodiscard]] bool at_end() noexcept;

  // After white space: the next byte, or '\0' at the end of the text.
  [[nodiscard]] char peek() noexcept;

  // After white space: consumes `expected` when it is the next byte.
  [[nodiscard]] bool consume(char expected) noexcept;

  // Reads one string (the cursor must stand on its opening quote, after white
  // space) and returns its text with every escape decoded, as UTF-8.
  [[nodiscard]] Expected<std::string, JsonBodyError> read_string();

  // Reads and discards one value of any kind, however deeply nested.
  [[nodiscard]] Expected<void, JsonBodyError> skip_value();

 private:
  [[nodiscard]] bool read_literal(std::string_view literal) noexcept;
  [[nodiscard]] bool read_number() noexcept;
  [[nodiscard]] bool read_digits() noexcept;
  [[nodiscard]] bool read_hex4(std::uint32_t& value) noexcept;
  [[nodiscard]] Expected<void, JsonBodyError> skip_scalar();
  [[nodiscard]] Expected<void, JsonBodyError> read_member_key_and_colon();

  std::string_view m_text;
  std::size_t m_position = 0;
};

}  // namespace tessal::node
