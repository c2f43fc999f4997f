/*
 * Tests the unpadded URL-safe base64 codec in four ways: known answers, agreement with OpenSSL's
 * padded standard encoding for lengths 0 through 100, the error kind reported for each rejected
 * input, and the handling of spare bits in a final partial group. The decode helper wraps
 * decode_base64url with a pre-filled buffer and trims it to the reported length, so tests can
 * compare whole decoded vectors.
 */
#include "tessal/core/base64url.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

namespace tessal {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Fills the buffer with 0xaa before decoding and keeps only the bytes written. The default
// capacity of 64 covers every known answer but not the 100-byte cross-check, which passes 128.
Expected<std::vector<std::uint8_t>, Base64UrlError> decode(std::string_view text, std::size_t capacity = 64) {
  std::vector<std::uint8_t> output(capacity, 0xaa);
  const auto written = decode_base64url(text, output);
  if (!written) return fail(written.error());
  output.resize(*written);
  return output;
}

// RFC 4648 section 10, without the padding, plus the two characters that
// differ from the standard alphabet.
struct KnownAnswer {
  std::vector<std::uint8_t> bytes;
  std::string text;
};

// Each row is checked in both directions and against base64url_encoded_length. For example, the 4
// bytes of "foob" give 6 characters, with no padding.
const std::vector<KnownAnswer> kKnownAnswers = {
    {bytes_of(""), ""},
    {bytes_of("f"), "Zg"},
    {bytes_of("fo"), "Zm8"},
    {bytes_of("foo"), "Zm9v"},
    {bytes_of("foob"), "Zm9vYg"},
    {bytes_of("fooba"), "Zm9vYmE"},
    {bytes_of("foobar"), "Zm9vYmFy"},
    {{0xfb, 0xff, 0xbf}, "-_-_"},
    {{0xff, 0xef}, "_-8"},
    {{0x00}, "AA"},
};

TEST(Base64Url, KnownAnswersEncodeAndDecode) {
  for (const auto& known : kKnownAnswers) {
    SCOPED_TRACE(known.text);
    EXPECT_EQ(encode_base64url(known.bytes), known.text);
    EXPECT_EQ(base64url_encoded_length(known.bytes.size()), known.text.size());
    const auto decoded = decode(known.text);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, known.bytes);
  }
}

// Cross-check against the library's standard base64, with its alphabet
// mapped to the URL-safe one and the padding removed.
TEST(Base64Url, AgreesWithOpenSslForEveryLengthUpTo100) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t length = 0; length <= 100; ++length) {
    // EVP_EncodeBlock writes 4 characters per started 3-byte group plus a terminating zero. For
    // example, 4 bytes make 2 groups, so 8 characters and 9 bytes of room.
    std::string standard(4 * ((length + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(standard.data()), bytes.data(),
                                        static_cast<int>(bytes.size()));
    // The returned count excludes the terminator, so resizing to it drops the terminator.
    standard.resize(static_cast<std::size_t>(written));
    while (!standard.empty() && standard.back() == '=') standard.pop_back();
    for (char& character : standard) {
      if (character == '+') character = '-';
      if (character == '/') character = '_';
    }
    SCOPED_TRACE(length);
    ASSERT_EQ(encode_base64url(bytes), standard);
    const auto decoded = decode(standard, 128);
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(*decoded, bytes);
    // Appending after the checks keeps bytes.size() equal to length at the top of each pass. The
    // value wraps modulo 256.
    bytes.push_back(static_cast<std::uint8_t>(length * 157 + 11));
  }
}

TEST(Base64Url, RejectedTexts) {
  struct Case {
    std::string text;
    std::size_t capacity;
    Base64UrlError error;
  };
  // "Z" and "Zm9vY" leave one character past a full group of four, which no byte count encodes to.
  // The last two rows decode to 4 and 3 bytes, more than capacities of 1 and 2.
  const std::vector<Case> cases = {
      {"Zg==", 64, Base64UrlError::InvalidCharacter},  // padding is not part of the alphabet
      {"Zm9=", 64, Base64UrlError::InvalidCharacter},
      {"Zm+v", 64, Base64UrlError::InvalidCharacter},  // standard alphabet
      {"Zm/v", 64, Base64UrlError::InvalidCharacter},
      {"Zm9 ", 64, Base64UrlError::InvalidCharacter},
      {std::string("Zm\0v", 4), 64, Base64UrlError::InvalidCharacter},
      {"Zm9v\xc3\xa9", 64, Base64UrlError::InvalidCharacter},
      {"Z", 64, Base64UrlError::InvalidLength},
      {"Zm9vY", 64, Base64UrlError::InvalidLength},
      {"Zm9vYg", 1, Base64UrlError::OutputTooSmall},
      {"Zm9v", 2, Base64UrlError::OutputTooSmall},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    // Pre-filling with 0xaa makes the zeroing checked below visible even where the decoder wrote
    // nothing.
    std::vector<std::uint8_t> output(row.capacity, 0xaa);
    const auto result = decode_base64url(row.text, output);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), row.error);
    EXPECT_EQ(output, std::vector<std::uint8_t>(row.capacity, 0)) << "output must be zeroed on failure";
  }
}

// The decoder itself ignores the spare bits of a final partial group; only a
// re-encoding tells a canonical text from its variants.
TEST(Base64Url, SpareBitsAreIgnoredByTheDecoderButNotReproducedByTheEncoder) {
  // 'g' is alphabet index 32 and 'h' is 33. After the six bits from "Z", 'g' supplies two bits
  // that complete 0x66 ('f') and four zero spare bits; 'h' sets the last of those four.
  const auto decoded = decode("Zh");  // "Zg" with one spare bit set
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, bytes_of("f"));
  EXPECT_EQ(encode_base64url(*decoded), "Zg");
}

}  // namespace
}  // namespace tessal
