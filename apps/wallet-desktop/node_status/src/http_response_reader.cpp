/*
 * Splits a raw HTTP/1.x response into a status code and a body, failing on the first rule it
 * breaks in the order HttpResponseError lists. It finds the header end, checks the header block's
 * size and UTF-8, splits the block into lines and parses the first as the status line. It then
 * scans the rest for Content-Length and Transfer-Encoding only. The body is everything after the
 * header end; it is checked against a declared length only when Content-Length is present,
 * otherwise it is taken as is.
 */
#include "http_response_reader.hpp"

#include <limits>
#include <optional>
#include <vector>

#include "text_rules.hpp"

namespace tessal::node {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeaderEnd = "\r\n\r\n";

// Always returns at least one line, even for an empty block, so lines.front() in the reader has an
// element. For example "A\r\nB" gives {"A","B"} and "" gives {""}.
[[nodiscard]] std::vector<std::string_view> split_at_line_ends(std::string_view block) {
  std::vector<std::string_view> lines;
  while (true) {
    const std::size_t end = block.find(kLineEnd);
    if (end == std::string_view::npos) break;
    lines.push_back(block.substr(0, end));
    block.remove_prefix(end + kLineEnd.size());
  }
  lines.push_back(block);
  return lines;
}

// The version and the status code; a reason phrase, if any, is ignored.
[[nodiscard]] std::optional<std::uint16_t> read_status_line(std::string_view line) {
  std::string_view pieces[2];
  std::size_t count = 0;
  std::size_t position = 0;
  // Collects at most two pieces separated by white space, so "HTTP/1.1 200 OK" gives "HTTP/1.1"
  // and "200"; the text after the code is never read.
  while (count < 2) {
    while (position < line.size() && is_ascii_white_space(line[position])) ++position;
    if (position == line.size()) break;
    const std::size_t start = position;
    while (position < line.size() && !is_ascii_white_space(line[position])) ++position;
    pieces[count++] = line.substr(start, position - start);
  }
  if (count < 2 || (pieces[0] != "HTTP/1.0" && pieces[0] != "HTTP/1.1")) return std::nullopt;
  const auto code = parse_unsigned_decimal(pieces[1], std::numeric_limits<std::uint16_t>::max());
  if (!code) return std::nullopt;
  return static_cast<std::uint16_t>(*code);
}

}  // namespace

Expected<HttpResponse, HttpResponseError> read_http_response(std::string_view response) {
  const std::size_t header_end = response.find(kHeaderEnd);
  if (header_end == std::string_view::npos) return fail(HttpResponseError::MissingHeaderEnd);
  // header_end is the offset of the first CR of the terminator, so a header block of exactly 8192
  // bytes passes and one of 8193 bytes fails.
  if (header_end > kMaxHeaderEndOffset) return fail(HttpResponseError::HeadersTooLarge);
  const std::string_view header_block = response.substr(0, header_end);
  const std::string_view body = response.substr(header_end + kHeaderEnd.size());
  if (!is_valid_utf8(header_block)) return fail(HttpResponseError::HeadersNotUtf8);

  const std::vector<std::string_view> lines = split_at_line_ends(header_block);
  const auto status_code = read_status_line(lines.front());
  if (!status_code) return fail(HttpResponseError::BadStatusLine);

  std::optional<std::uint64_t> content_length;
  bool chunked = false;
  for (std::size_t index = 1; index < lines.size(); ++index) {
    const std::string_view line = lines[index];
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return fail(HttpResponseError::HeaderLineWithoutColon);
    const std::string_view name = line.substr(0, colon);
    // Only the value is trimmed. A name with a blank before the colon, as in "Content-Length : 5",
    // matches neither name and is ignored.
    const std::string_view value = trim_unicode_white_space(line.substr(colon + 1));
    if (equals_ascii_case_folded(name, "content-length")) {
      if (content_length) return fail(HttpResponseError::RepeatedContentLength);
      content_length = parse_unsigned_decimal(value, std::numeric_limits<std::uint64_t>::max());
      if (!content_length) return fail(HttpResponseError::BadContentLength);
    } else if (equals_ascii_case_folded(name, "transfer-encoding")) {
      // A non-chunked encoding fails at once. A chunked one is only noted, so a later header line
      // without a colon is reported first.
      if (!equals_ascii_case_folded(value, "chunked")) return fail(HttpResponseError::UnknownTransferEncoding);
      chunked = true;
    }
  }
  if (chunked) return fail(HttpResponseError::ChunkedTransferEncoding);
  if (content_length && *content_length > kMaxDeclaredContentLength) {
    return fail(HttpResponseError::DeclaredLengthTooLarge);
  }
  // The check is exact, so both a cut-off body and trailing extra bytes give BodyLengthMismatch.
  if (content_length && *content_length != body.size()) return fail(HttpResponseError::BodyLengthMismatch);
  return HttpResponse{*status_code, std::string(body)};
}

}  // namespace tessal::node
