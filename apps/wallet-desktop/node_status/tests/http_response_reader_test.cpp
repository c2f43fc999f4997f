/*
 * Checks read_http_response on whole raw responses from one table. Each row expects either a
 * status code and body, or one HttpResponseError. Rows that break two rules at once pin which rule
 * is checked first. The order is: header end, head size, UTF-8 of the head, status line, header
 * lines, then a repeated and then an unreadable Content-Length, an unknown transfer encoding as
 * soon as it is seen, chunked only after all headers, declared length, and last the body length.
 */
#include "http_response_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace tessal::node {
namespace {

using Error = HttpResponseError;

struct Accepted {
  std::uint16_t status_code;
  std::string body;
};

// `expected` holds either the accepted code and body or the one error the reader must return.
struct Case {
  std::string name;
  std::string response;
  std::variant<Accepted, Error> expected;
};

// A status line and one padding header whose value makes the header end fall
// exactly at `offset`.
std::string response_with_header_end_at(std::size_t offset) {
  // The head is 28 bytes, so an offset of 8192 adds 8164 'p' bytes and the blank line starts at
  // byte 8192, the largest position accepted.
  const std::string head = "HTTP/1.1 200 OK\r\nX-Padding: ";
  return head + std::string(offset - head.size(), 'p') + "\r\n\r\n";
}

// Only "HTTP/1.0" and "HTTP/1.1" in upper case pass. A code up to 65535 may carry a plus or
// leading zeros. Separators are space, tab or form feed but not vertical tab. Header names fold
// case, while a blank before the colon makes a different name that is ignored.
TEST(HttpResponseReader, FollowsEveryRuleInOrder) {
  // The Content-Length value is trimmed of Unicode white space before the decimal parse. The body
  // is everything after the first blank line; it is not checked as UTF-8 and is taken whole when
  // there is no length. In "size before UTF-8" the replaced byte at offset 20 sits in the header
  // name, yet the size error wins.
  const Case cases[] = {
      {"plain answer", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", Accepted{200, "{}"}},
      {"HTTP/1.0 and no reason", "HTTP/1.0 503\r\n\r\nbusy", Accepted{503, "busy"}},
      {"code with plus", "HTTP/1.1 +200 OK\r\n\r\n", Accepted{200, ""}},
      {"leading zeros", "HTTP/1.1 0204 X\r\n\r\n", Accepted{204, ""}},
      {"largest code", "HTTP/1.1 65535 X\r\n\r\n", Accepted{65535, ""}},
      {"runs of white space", "\t HTTP/1.1 \x0C 200\tGood  Reason\r\n\r\nx", Accepted{200, "x"}},
      {"empty body, no length", "HTTP/1.1 200 OK\r\n\r\n", Accepted{200, ""}},
      {"body is everything after the first header end", "HTTP/1.1 200 OK\r\n\r\n\r\n\r\n", Accepted{200, "\r\n\r\n"}},
      {"other headers ignored", "HTTP/1.1 200 OK\r\nServer: x:y\r\nX-Empty:\r\nContent-LENGTH:1\r\n\r\nz",
       Accepted{200, "z"}},
      {"blank before the colon is another name", "HTTP/1.1 200 OK\r\nContent-Length : 99\r\n\r\nab",
       Accepted{200, "ab"}},
      {"length trimmed of Unicode white space",
       "HTTP/1.1 200 OK\r\nContent-Length:\xC2\xA0 \t+0002\xE3\x80\x80\r\n\r\nab", Accepted{200, "ab"}},
      {"header end at 8192", response_with_header_end_at(8192), Accepted{200, ""}},
      {"non-ASCII header value", "HTTP/1.1 200 \xD0\x9E\xD0\x9A\r\nX-Name: \xD0\xB8\r\n\r\n", Accepted{200, ""}},

      {"nothing at all", "", Error::MissingHeaderEnd},
      {"no header end", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n", Error::MissingHeaderEnd},
      {"bare line feeds", "HTTP/1.1 200 OK\n\n{}", Error::MissingHeaderEnd},
      {"header end at 8193", response_with_header_end_at(8193), Error::HeadersTooLarge},
      {"size before UTF-8", response_with_header_end_at(8193).replace(20, 1, "\xFF"), Error::HeadersTooLarge},
      {"invalid UTF-8 header", "HTTP/1.1 200 OK\r\nX-Bad: \xC3\x28\r\n\r\n", Error::HeadersNotUtf8},
      {"encoded surrogate", "HTTP/1.1 200 OK\r\nX-Bad: \xED\xA0\x80\r\n\r\n", Error::HeadersNotUtf8},
      {"UTF-8 before the status", "HTTP/9 \xFF\r\n\r\n", Error::HeadersNotUtf8},
      {"invalid body bytes are fine", "HTTP/1.1 200 OK\r\n\r\n\xFF\xFE", Accepted{200, "\xFF\xFE"}},
      {"header end at offset 0", "\r\n\r\nHTTP/1.1 200 OK", Error::BadStatusLine},
      {"HTTP/2", "HTTP/2 200\r\n\r\n", Error::BadStatusLine},
      {"lower-case version", "http/1.1 200 OK\r\n\r\n", Error::BadStatusLine},
      {"HTTP/1.2", "HTTP/1.2 200 OK\r\n\r\n", Error::BadStatusLine},
      {"no code", "HTTP/1.1\r\n\r\n", Error::BadStatusLine},
      {"code too large", "HTTP/1.1 65536 X\r\n\r\n", Error::BadStatusLine},
      {"negative code", "HTTP/1.1 -200 X\r\n\r\n", Error::BadStatusLine},
      {"code with letters", "HTTP/1.1 20O OK\r\n\r\n", Error::BadStatusLine},
      {"vertical tab is no separator", "HTTP/1.1\x0B" "200 OK\r\n\r\n", Error::BadStatusLine},
      {"header without colon", "HTTP/1.1 200 OK\r\nContent-Length 2\r\n\r\n{}", Error::HeaderLineWithoutColon},
      {"lone carriage return line", "HTTP/1.1 200 OK\r\n\r\r\n\r\n", Error::HeaderLineWithoutColon},
      {"two equal lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\ncontent-length: 2\r\n\r\n{}",
       Error::RepeatedContentLength},
      {"repeat before bad value", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: x\r\n\r\n{}",
       Error::RepeatedContentLength},
      {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: two\r\n\r\n{}", Error::BadContentLength},
      {"empty length", "HTTP/1.1 200 OK\r\nContent-Length:  \r\n\r\n", Error::BadContentLength},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -0\r\n\r\n", Error::BadContentLength},
      {"length beyond 64 bits", "HTTP/1.1 200 OK\r\nContent-Length: 18446744073709551616\r\n\r\n",
       Error::BadContentLength},
      {"length with inner blank", "HTTP/1.1 200 OK\r\nContent-Length: 1 0\r\n\r\n", Error::BadContentLength},
      {"identity encoding at once", "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\nno colon\r\n\r\n",
       Error::UnknownTransferEncoding},
      {"gzip, chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", Error::UnknownTransferEncoding},
      {"chunked only after all headers", "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\nno colon\r\n\r\n",
       Error::HeaderLineWithoutColon},
      {"chunked", "HTTP/1.1 200 OK\r\ntransfer-encoding:\t CHUNKED \r\n\r\n2\r\n{}\r\n0\r\n\r\n",
       Error::ChunkedTransferEncoding},
      {"chunked before length size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 99999\r\n\r\n",
       Error::ChunkedTransferEncoding},
      {"length above 16,384", "HTTP/1.1 200 OK\r\nContent-Length: 16385\r\n\r\n", Error::DeclaredLengthTooLarge},
      {"largest 64-bit length", "HTTP/1.1 200 OK\r\nContent-Length: 18446744073709551615\r\n\r\n",
       Error::DeclaredLengthTooLarge},
      {"length above the body", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n{}", Error::BodyLengthMismatch},
      {"length below the body", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n{}", Error::BodyLengthMismatch},
  };
  // Accepted rows compare code and body; error rows compare against fail(), so a success where an
  // error is due also fails the row.
  for (const Case& test : cases) {
    const auto read = read_http_response(test.response);
    if (const auto* accepted = std::get_if<Accepted>(&test.expected)) {
      ASSERT_TRUE(read.has_value()) << test.name;
      EXPECT_EQ(read->status_code, accepted->status_code) << test.name;
      EXPECT_EQ(read->body, accepted->body) << test.name;
    } else {
      EXPECT_EQ(read, fail(std::get<Error>(test.expected))) << test.name;
    }
  }
}

}  // namespace
}  // namespace tessal::node
