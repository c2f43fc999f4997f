// Small text rules shared by the HTTP reader and the answer checks: strict
// UTF-8, white-space trimming, ASCII case folding and unsigned decimals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessal::node {

// Decodes the code point that starts at `position` and moves past it. Refuses
// overlong forms, encoded surrogates, values above U+10FFFF and truncated or
// stray bytes; on refusal `position` is left unchanged.
[[nodiscard]] std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& position) noexcept;

[[nodiscard]] bool is_valid_utf8(std::string_view text) noexcept;

// Unicode White_Space: tab to carriage return, space, U+0085, U+00A0, U+1680,
// U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
[[nodiscard]] bool is_unicode_white_space(char32_t code_point) noexcept;

// Drops Unicode white space at both ends of valid UTF-8 text.
[[nodiscard]] std::string_view trim_unicode_white_space(std::string_view text) noexcept;

// Space, tab, line feed, form feed and carriage return.
[[nodiscard]] bool is_ascii_white_space(char character) noexcept;

// Equal after folding the ASCII letters A-Z to lower case; other bytes must match.
[[nodiscard]] bool equals_ascii_case_folded(std::string_view left, std::string_view right) noexcept;

// Decimal digits with an optional leading "+", at least one digit, value at
// most `maximum`; leading zeros allowed. Anything else gives nothing.
[[nodiscard]] std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text,
                                                                  std::uint64_t maximum) noexcept;

// Exactly `length` characters, each 0-9, a-f or A-F.
[[nodiscard]] bool is_hex_text(std::string_view text, std::size_t length) noexcept;

}  // namespace tessal::node
