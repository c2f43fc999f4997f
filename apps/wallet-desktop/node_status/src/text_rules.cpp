/*
 * Provides the small text checks the HTTP and JSON readers share: UTF-8 decoding and validation,
 * Unicode and ASCII white space, ASCII case folding, bounded decimal parsing and hex checks.
 * decode_utf8 is the base of the others. It advances a caller-owned position only on success,
 * which lets is_valid_utf8 and trim_unicode_white_space step through text one code point at a
 * time.
 */
#include "text_rules.hpp"

namespace tessal::node {

namespace {

[[nodiscard]] bool is_continuation(std::uint8_t byte) noexcept { return (byte & 0xC0) == 0x80; }

}  // namespace

// On failure the position is left unchanged, so callers can stop at the offending byte.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& position) noexcept {
  if (position >= text.size()) return std::nullopt;
  const auto lead = static_cast<std::uint8_t>(text[position]);
  if (lead < 0x80) {
    ++position;
    return lead;
  }
  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code_point = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code_point = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code_point = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;  // a continuation byte or 0xF8..0xFF in lead position
  }
  // A sequence cut off by the end of the text is rejected before any continuation byte is read.
  if (text.size() - position < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<std::uint8_t>(text[position + i]);
    if (!is_continuation(byte)) return std::nullopt;
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  // `smallest` rejects overlong forms: 0xC0 0x80 decodes to 0, which is below 0x80, and fails.
  if (code_point < smallest || code_point > 0x10FFFF) return std::nullopt;
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return std::nullopt;
  position += length;
  return code_point;
}

bool is_valid_utf8(std::string_view text) noexcept {
  std::size_t position = 0;
  while (position < text.size()) {
    if (!decode_utf8(text, position)) return false;
  }
  return true;
}

bool is_unicode_white_space(char32_t code_point) noexcept {
  switch (code_point) {
    case 0x20: case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      // Covers tab through carriage return, which includes vertical tab, unlike
      // is_ascii_white_space.
      return (code_point >= 0x09 && code_point <= 0x0D) || (code_point >= 0x2000 && code_point <= 0x200A);
  }
}

std::string_view trim_unicode_white_space(std::string_view text) noexcept {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    const auto code_point = decode_utf8(text, next);
    if (!code_point || !is_unicode_white_space(*code_point)) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && is_continuation(static_cast<std::uint8_t>(text[start]))) --start;
    std::size_t next = start;
    const auto code_point = decode_utf8(text, next);
    // The decoded sequence must end exactly at `end`, so a stray byte there stops the trimming.
    if (!code_point || next != end || !is_unicode_white_space(*code_point)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool is_ascii_white_space(char character) noexcept {
  // Includes form feed but not vertical tab.
  return character == ' ' || character == '\t' || character == '\n' || character == '\f' || character == '\r';
}

bool equals_ascii_case_folded(std::string_view left, std::string_view right) noexcept {
  if (left.size() != right.size()) return false;
  const auto fold = [](char character) {
    return (character >= 'A' && character <= 'Z') ? static_cast<char>(character - 'A' + 'a') : character;
  };
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (fold(left[i]) != fold(right[i])) return false;
  }
  return true;
}

std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text, std::uint64_t maximum) noexcept {
  // One leading plus is accepted, so "+" alone or an empty text fails.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char character : text) {
    if (character < '0' || character > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(character - '0');
    // value * 10 + digit stays within maximum exactly when value <= (maximum - digit) / 10. With
    // maximum 65535, value 6553 accepts digit 5 but not digit 6, since (65535 - 6) / 10 is 6552.
    // The first test keeps the subtraction from wrapping for a small maximum.
    if (digit > maximum || value > (maximum - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

bool is_hex_text(std::string_view text, std::size_t length) noexcept {
  // Requires the exact length and only ASCII hex digits, in either letter case.
  if (text.size() != length) return false;
  for (char character : text) {
    const bool digit = character >= '0' && character <= '9';
    const bool lower = character >= 'a' && character <= 'f';
    const bool upper = character >= 'A' && character <= 'F';
    if (!digit && !lower && !upper) return false;
  }
  return true;
}

}  // namespace tessal::node
