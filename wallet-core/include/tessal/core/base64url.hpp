// Base64url without padding (RFC 4648 section 5): the text form of short addresses.
//
// References: RFC 4648, sections 3.5 (canonical encoding), 4 and 5 (alphabets).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tessal/core/bytes.hpp"
#include "tessal/core/expected.hpp"

namespace tessal {

enum class Base64UrlError : std::uint8_t {
  InvalidCharacter,  // outside A-Z a-z 0-9 '-' '_' (a padding '=' included)
  InvalidLength,     // a length of 4k+1 characters, which no byte string encodes to
  OutputTooSmall,    // the decoded bytes do not fit the caller's buffer
};

// Characters needed for `byte_count` bytes: 4 per 3 bytes, 2 or 3 for a partial group.
[[nodiscard]] constexpr std::size_t base64url_encoded_length(std::size_t byte_count) noexcept {
  return byte_count / 3 * 4 + (byte_count % 3 == 0 ? 0 : byte_count % 3 + 1);
}

// Bytes that `character_count` characters decode to (for a valid length).
[[nodiscard]] constexpr std::size_t base64url_decoded_length(std::size_t character_count) noexcept {
  return character_count / 4 * 3 + (character_count % 4 == 0 ? 0 : character_count % 4 - 1);
}

// Writes exactly base64url_encoded_length(bytes.size()) characters to `output`,
// which must be at least that long. Spare low bits of the last character are zero.
void encode_base64url(ByteView bytes, std::span<char> output) noexcept;

[[nodiscard]] std::string encode_base64url(ByteView bytes);

// Decodes into `output` and returns the number of bytes written. The spare
// low bits of a final partial group are not tested here: callers that need
// the canonical form compare a re-encoding with the text. On failure the
// output is zeroed.
[[nodiscard]] Expected<std::size_t, Base64UrlError> decode_base64url(std::string_view text,
                                                                     std::span<std::uint8_t> output) noexcept;

}  // namespace tessal
