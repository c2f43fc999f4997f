/*
 * Walks text one UTF-8 sequence at a time: sequence_length validates the sequence at the front,
 * and append_characters copies it, or U+FFFD for a bad byte, through the optional map until
 * `count` characters are taken.
 */
#include "utf8_text.hpp"

#include <cstdint>

namespace tessal::shell {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t sequence_length(std::string_view text) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t minimum = 0;
  std::uint32_t value = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, value = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, value = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, value = lead & 0x07u;
  } else {
    return 0;
  }
  // A sequence cut off at the end of the text is invalid.
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3Fu);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values above U+10FFFF, and surrogates
  // (ED A0 80 is 0xD800).
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

void append_characters(std::string_view text, std::size_t count, std::string& out,
                       const std::function<void(std::string_view, std::string&)>& map) {
  std::size_t taken = 0;
  while (!text.empty() && taken < count) {
    const std::size_t length = sequence_length(text);
    const std::string_view character = length ? text.substr(0, length) : kReplacement;
    if (map) {
      map(character, out);
    } else {
      out += character;
    }
    // An invalid sequence consumes one byte, so a lone E2 followed by "a" yields U+FFFD and then
    // "a".
    text.remove_prefix(length ? length : 1);
    ++taken;
  }
}

std::string first_characters(std::string_view text, std::size_t count) {
  std::string out;
  append_characters(text, count, out);
  return out;
}

}  // namespace tessal::shell
