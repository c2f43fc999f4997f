// The strict reader of the local explorer's HTTP/1.x response: the whole
// response, as received up to the close, becomes a status code and a body or
// the first rule it breaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tessal/core/expected.hpp"

namespace tessal::node {

inline constexpr std::size_t kMaxHeaderEndOffset = 8192;
inline constexpr std::uint64_t kMaxDeclaredContentLength = 16384;

struct HttpResponse {
  std::uint16_t status_code = 0;
  std::string body;
};

// In the order the reader tests them.
enum class HttpResponseError : std::uint8_t {
  MissingHeaderEnd,          // no CR LF CR LF anywhere
  HeadersTooLarge,           // the header end starts after offset 8192
  HeadersNotUtf8,            // the header block is not valid UTF-8
  BadStatusLine,             // not "HTTP/1.0" or "HTTP/1.1" and a code 0 to 65,535
  HeaderLineWithoutColon,
  RepeatedContentLength,     // a second Content-Length, even with the same value
  BadContentLength,          // not an unsigned 64-bit decimal
  UnknownTransferEncoding,   // anything but "chunked"
  ChunkedTransferEncoding,   // "chunked", which this reader does not decode
  DeclaredLengthTooLarge,    // Content-Length above 16,384
  BodyLengthMismatch,        // fewer or more body bytes than declared
};

// Reads a response: the header end is the first CR LF CR LF; before it, the
// status line and the header lines split at CR LF; after it, the body.
// Only Content-Length and Transfer-Encoding (names in any ASCII letter case)
// are looked at; other headers are ignored.
[[nodiscard]] Expected<HttpResponse, HttpResponseError> read_http_response(std::string_view response);

}  // namespace tessal::node
