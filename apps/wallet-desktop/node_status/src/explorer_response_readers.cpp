/*
 * Turns a response body into either a status record or an error word. Each body may be a JSON
 * object keyed by name or a JSON array read by position. Both public readers follow the same path:
 * look at the first non-blank byte, send arrays to read_string_array and objects to
 * read_object_members with a per-key lambda, then require the cursor to stand at the end of the
 * text. Any other leading value is still skipped, so a body that is not JSON reports Malformed,
 * while valid JSON of the wrong kind reports UnexpectedShape.
 */
#include "explorer_response_readers.hpp"

#include <array>
#include <optional>
#include <span>
#include <utility>

namespace tessal::node {

namespace {

// A key's index here is its position in the array form and its index into StatusFields and the
// seen flags, so to_status_response relies on this order matching the struct's member order.
constexpr std::array<std::string_view, 4> kStatusKeys = {"network_id", "height", "tip_hash", "cumulative_work"};
using StatusFields = std::array<std::string, 4>;

// Moves slot i into the i-th member, so slot 0 becomes network_id and slot 3 becomes
// cumulative_work.
[[nodiscard]] ExplorerStatusResponse to_status_response(StatusFields fields) {
  return {std::move(fields[0]), std::move(fields[1]), std::move(fields[2]), std::move(fields[3])};
}

// Reads `count` strings and the closing bracket; the opening one is consumed.
[[nodiscard]] Expected<void, JsonBodyError> read_string_array(JsonCursor& cursor, std::span<std::string> out) {
  // Every round after the first needs a comma. A ']' there means the array is too short, so two
  // strings where four are needed gives UnexpectedShape; any other byte is Malformed.
  for (std::size_t index = 0; index < out.size(); ++index) {
    if (index > 0 && !cursor.consume(',')) {
      return fail(cursor.peek() == ']' ? JsonBodyError::UnexpectedShape : JsonBodyError::Malformed);
    }
    // An empty array is reported as a shape error, not as malformed JSON.
    if (index == 0 && cursor.peek() == ']') return fail(JsonBodyError::UnexpectedShape);
    // A non-string element, such as a number or an object, is rejected as a shape error without
    // being parsed.
    if (cursor.peek() != '"') return fail(JsonBodyError::UnexpectedShape);
    auto text = cursor.read_string();
    if (!text) return fail(text.error());
    out[index] = std::move(*text);
  }
  if (cursor.consume(']')) return {};
  // A comma after the last wanted string means too many elements, which is a shape error; any
  // other byte is Malformed.
  return fail(cursor.peek() == ',' ? JsonBodyError::UnexpectedShape : JsonBodyError::Malformed);
}

// Reads the members of an object whose opening brace is consumed, handing each
// key to `read_member`, which must read the member's value.
template <class MemberReader>
[[nodiscard]] Expected<void, JsonBodyError> read_object_members(JsonCursor& cursor, MemberReader&& read_member) {
  // An empty object is accepted here; the callers then report MissingKey for it.
  if (cursor.consume('}')) return {};
  while (true) {
    if (cursor.peek() != '"') return fail(JsonBodyError::Malformed);
    auto key = cursor.read_string();
    if (!key) return fail(key.error());
    if (!cursor.consume(':')) return fail(JsonBodyError::Malformed);
    // The member reader's failure is passed up unchanged, so UnexpectedKey or RepeatedKey from a
    // lambda reaches the caller as is.
    if (auto member = read_member(*key); !member) return member;
    if (cursor.consume('}')) return {};
    if (!cursor.consume(',')) return fail(JsonBodyError::Malformed);
  }
}

[[nodiscard]] Expected<void, JsonBodyError> expect_end(JsonCursor& cursor) {
  // at_end skips trailing JSON white space first, so "[...]\n" passes and "[...] x" fails.
  if (!cursor.at_end()) return fail(JsonBodyError::Malformed);
  return {};
}

}  // namespace

Expected<ExplorerStatusResponse, JsonBodyError> read_explorer_status_response(std::string_view body) {
  JsonCursor cursor(body);
  StatusFields fields;
  if (cursor.consume('[')) {
    if (auto read = read_string_array(cursor, fields); !read) return fail(read.error());
    if (auto end = expect_end(cursor); !end) return fail(end.error());
    return to_status_response(std::move(fields));
  }
  if (!cursor.consume('{')) {
    // Some other value, or no JSON at all.
    if (auto value = cursor.skip_value(); !value) return fail(value.error());
    return fail(JsonBodyError::UnexpectedShape);
  }
  // One flag per slot. The flags are checked only after the object and the end of the text, so
  // trailing bytes report Malformed before any MissingKey.
  std::array<bool, 4> seen{};
  auto members = read_object_members(cursor, [&](const std::string& key) -> Expected<void, JsonBodyError> {
    std::optional<std::size_t> slot;
    for (std::size_t index = 0; index < kStatusKeys.size(); ++index) {
      // With no match the slot stays empty, so the lambda fails at once. An unknown member
      // therefore wins over a later missing one.
      if (key == kStatusKeys[index]) slot = index;
    }
    if (!slot) return fail(JsonBodyError::UnexpectedKey);
    if (seen[*slot]) return fail(JsonBodyError::RepeatedKey);
    if (cursor.peek() != '"') return fail(JsonBodyError::UnexpectedShape);
    auto text = cursor.read_string();
    if (!text) return fail(text.error());
    fields[*slot] = std::move(*text);
    seen[*slot] = true;
    return {};
  });
  if (!members) return fail(members.error());
  if (auto end = expect_end(cursor); !end) return fail(end.error());
  for (bool present : seen) {
    if (!present) return fail(JsonBodyError::MissingKey);
  }
  return to_status_response(std::move(fields));
}

Expected<ExplorerErrorResponse, JsonBodyError> read_explorer_error_response(std::string_view body) {
  JsonCursor cursor(body);
  // A one-element array lets read_string_array also serve the error body's array form.
  std::array<std::string, 1> word;
  if (cursor.consume('[')) {
    if (auto read = read_string_array(cursor, word); !read) return fail(read.error());
    if (auto end = expect_end(cursor); !end) return fail(end.error());
    return ExplorerErrorResponse{std::move(word[0])};
  }
  if (!cursor.consume('{')) {
    if (auto value = cursor.skip_value(); !value) return fail(value.error());
    return fail(JsonBodyError::UnexpectedShape);
  }
  bool seen = false;
  auto members = read_object_members(cursor, [&](const std::string& key) -> Expected<void, JsonBodyError> {
    // Unlike the status body, unknown members are skipped whatever their value, so
    // {"code":1,"error":"x"} yields "x".
    if (key != "error") return cursor.skip_value();
    if (seen) return fail(JsonBodyError::RepeatedKey);
    if (cursor.peek() != '"') return fail(JsonBodyError::UnexpectedShape);
    auto text = cursor.read_string();
    if (!text) return fail(text.error());
    word[0] = std::move(*text);
    seen = true;
    return {};
  });
  if (!members) return fail(members.error());
  if (auto end = expect_end(cursor); !end) return fail(end.error());
  // An object without "error", including "{}", fails here.
  if (!seen) return fail(JsonBodyError::MissingKey);
  return ExplorerErrorResponse{std::move(word[0])};
}

}  // namespace tessal::node
