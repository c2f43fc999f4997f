/*
 * Encodes and decodes unpadded base64url with the URL-safe alphabet. Encoding writes into a caller
 * buffer that must hold base64url_encoded_length characters. Decoding checks the length and every
 * character, and zeroes the whole output on any failure.
 */
#include "tessal/core/base64url.hpp"

#include <algorithm>
#include <array>

namespace tessal {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
static_assert(kAlphabet.size() == 64);

constexpr std::uint8_t kNotInAlphabet = 0xff;

// Built at compile time: each alphabet character maps to its index, and every other byte value
// maps to kNotInAlphabet.
constexpr std::array<std::uint8_t, 256> kDecodeTable = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(kNotInAlphabet);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return table;
}();

}  // namespace

void encode_base64url(ByteView bytes, std::span<char> output) noexcept {
  std::size_t out = 0;
  std::size_t in = 0;
  for (; in + 3 <= bytes.size(); in += 3) {
    const std::uint32_t group = (std::uint32_t{bytes[in]} << 16) | (std::uint32_t{bytes[in + 1]} << 8) | bytes[in + 2];
    output[out++] = kAlphabet[(group >> 18) & 0x3f];
    output[out++] = kAlphabet[(group >> 12) & 0x3f];
    output[out++] = kAlphabet[(group >> 6) & 0x3f];
    output[out++] = kAlphabet[group & 0x3f];
  }
  // A tail of one byte yields two characters and a tail of two bytes yields three, with no
  // padding. For example, the single byte 0xFF gives group 0xFF0000, indices 63 and 48, and the
  // text "_w".
  const std::size_t remaining = bytes.size() - in;
  if (remaining == 0) return;
  std::uint32_t group = std::uint32_t{bytes[in]} << 16;
  if (remaining == 2) group |= std::uint32_t{bytes[in + 1]} << 8;
  output[out++] = kAlphabet[(group >> 18) & 0x3f];
  output[out++] = kAlphabet[(group >> 12) & 0x3f];
  if (remaining == 2) output[out++] = kAlphabet[(group >> 6) & 0x3f];
}

std::string encode_base64url(ByteView bytes) {
  std::string text(base64url_encoded_length(bytes.size()), '\0');
  encode_base64url(bytes, text);
  return text;
}

Expected<std::size_t, Base64UrlError> decode_base64url(std::string_view text, std::span<std::uint8_t> output) noexcept {
  auto failure = [&output](Base64UrlError error) {
    std::fill(output.begin(), output.end(), std::uint8_t{0});
    return fail(error);
  };
  // One leftover character carries only 6 bits, not a whole byte, so lengths of the form 4k+1
  // cannot be valid.
  if (text.size() % 4 == 1) return failure(Base64UrlError::InvalidLength);
  const std::size_t byte_count = base64url_decoded_length(text.size());
  if (byte_count > output.size()) return failure(Base64UrlError::OutputTooSmall);

  std::size_t out = 0;
  std::uint32_t accumulator = 0;
  int bits = 0;
  for (const char character : text) {
    const std::uint8_t value = kDecodeTable[static_cast<unsigned char>(character)];
    if (value == kNotInAlphabet) return failure(Base64UrlError::InvalidCharacter);
    // Bits build up six at a time, and a byte is emitted whenever eight are present. Decoding
    // "_w": 63 then 48 give 4080 with 12 bits; 4080 >> 4 = 255 is emitted, and the 4 remaining
    // bits are dropped at the end.
    accumulator = (accumulator << 6) | value;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      output[out++] = static_cast<std::uint8_t>(accumulator >> bits);
      accumulator &= (1u << bits) - 1;
    }
  }
  return out;
}

}  // namespace tessal
