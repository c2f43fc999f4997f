/*
 * Converts text between UTF-8 and UTF-16 without ever failing. utf8_to_utf16 walks the input one
 * sequence at a time through decode_utf8 and append_utf16, and utf16_to_utf8 walks code units,
 * joining surrogate pairs before append_utf8 writes them. Each ill-formed UTF-8 subpart and each
 * unpaired surrogate becomes U+FFFD, so the output is always well-formed.
 */
#include "tessal/platform/utf16_text.hpp"

#include <cstddef>
#include <cstdint>

namespace tessal::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_high_surrogate(char16_t unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Picks 1 to 4 bytes by magnitude. For example, U+20AC is below 0x10000, so it gives 0xE0 | 0x2 =
// E2, then 0x80 | 0x02 = 82, then 0x80 | 0x2C = AC. Callers pass only scalar values: decoded code
// points, joined pairs, non-surrogate units and U+FFFD.
void append_utf8(char32_t code_point, std::string& out) {
  const auto put = [&](std::uint32_t byte) { out.push_back(static_cast<char>(static_cast<std::uint8_t>(byte))); };
  const auto value = static_cast<std::uint32_t>(code_point);
  if (value < 0x80) {
    put(value);
  } else if (value < 0x800) {
    put(0xC0 | (value >> 6));
    put(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    put(0xE0 | (value >> 12));
    put(0x80 | ((value >> 6) & 0x3F));
    put(0x80 | (value & 0x3F));
  } else {
    put(0xF0 | (value >> 18));
    put(0x80 | ((value >> 12) & 0x3F));
    put(0x80 | ((value >> 6) & 0x3F));
    put(0x80 | (value & 0x3F));
  }
}

void append_utf16(char32_t code_point, std::u16string& out) {
  if (code_point < 0x10000) {
    out.push_back(static_cast<char16_t>(code_point));
    return;
  }
  // For example, U+1F600 has offset 0xF600: 0xF600 >> 10 = 0x3D gives D83D, and 0xF600 & 0x3FF =
  // 0x200 gives DE00.
  const char32_t offset = code_point - 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
}

// Decodes the UTF-8 sequence at the start of `text`: its code point and
// length, or U+FFFD and the length of the maximal ill-formed subpart (at
// least one byte), as the Unicode "substitution of maximal subparts" asks.
struct Decoded {
  char32_t code_point;
  std::size_t length;
};

// `text` must not be empty, since byte(0) is read unchecked. The low and high bounds on the second
// byte reject overlong forms, surrogates and values above U+10FFFF. For example, E0 80 fails at i
// = 1 and returns length 1, so the 80 is decoded on its own as a second U+FFFD.
Decoded decode_utf8(std::string_view text) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no encoded surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // Stray continuation bytes 80 to BF, C0, C1 and F5 to FF each cost one byte.
    return {kReplacement, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    // A sequence cut off by the end of the text, such as E2 82 as the last two bytes, is replaced
    // by a single U+FFFD covering both bytes.
    if (i >= text.size()) return {kReplacement, i};
    const std::uint8_t next = byte(i);
    const bool fits = i == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
    if (!fits) return {kReplacement, i};
    value = (value << 6) | (next & 0x3F);
  }
  return {value, length};
}

}  // namespace

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string out;
  // Every UTF-8 byte yields at most one UTF-16 unit (four bytes give a pair), so the input size
  // bounds the output.
  out.reserve(text.size());
  while (!text.empty()) {
    const Decoded decoded = decode_utf8(text);
    append_utf16(decoded.code_point, out);
    text.remove_prefix(decoded.length);
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // The i + 1 < size test keeps a high surrogate in the last unit from reading past the end.
    if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
      const char32_t pair = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                            (static_cast<char32_t>(text[i + 1]) - 0xDC00);
      append_utf8(pair, out);
      // Skips the low half that was just consumed.
      ++i;
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      append_utf8(kReplacement, out);
    } else {
      append_utf8(unit, out);
    }
  }
  return out;
}

}  // namespace tessal::platform
