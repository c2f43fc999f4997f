/*
 * Implements JsonCursor, a forward-only reader over a borrowed string_view whose only state is a
 * byte position; the viewed text must outlive the cursor. The public steps skip JSON white space
 * before looking, so callers can chain peek, consume and read_string without tracking blanks. The
 * private helpers read from the raw position and leave it wherever they stopped on failure.
 * read_string decodes escapes and copies raw UTF-8 once it is checked. skip_value walks any value
 * with an explicit stack of expected closing brackets.
 */
#include "json_reader.hpp"

#include <vector>

#include "text_rules.hpp"

namespace tessal::node {

namespace {

// Picks 1 to 4 bytes by range; for example U+00E9 is below 0x800 and becomes 0xC3 0xA9.
// read_string passes only non-surrogate values up to 0x10FFFF.
void append_utf8(std::string& out, std::uint32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

[[nodiscard]] bool is_digit(char character) noexcept { return character >= '0' && character <= '9'; }

}  // namespace

void JsonCursor::skip_white_space() noexcept {
  while (m_position < m_text.size()) {
    const char character = m_text[m_position];
    if (character != ' ' && character != '\t' && character != '\n' && character != '\r') return;
    ++m_position;
  }
}

bool JsonCursor::at_end() noexcept {
  // Moves the position past white space as a side effect, which consume relies on before indexing.
  skip_white_space();
  return m_position == m_text.size();
}

char JsonCursor::peek() noexcept {
  skip_white_space();
  return m_position < m_text.size() ? m_text[m_position] : '\0';
}

bool JsonCursor::consume(char expected) noexcept {
  // at_end runs first, so the index is in range whenever it is read.
  if (at_end() || m_text[m_position] != expected) return false;
  ++m_position;
  return true;
}

bool JsonCursor::read_hex4(std::uint32_t& value) noexcept {
  // Needs four bytes left. The position moves past each digit read, even when a later one fails.
  if (m_text.size() - m_position < 4) return false;
  value = 0;
  for (int i = 0; i < 4; ++i) {
    const char character = m_text[m_position++];
    std::uint32_t digit = 0;
    if (is_digit(character)) {
      digit = static_cast<std::uint32_t>(character - '0');
    } else if (character >= 'a' && character <= 'f') {
      digit = static_cast<std::uint32_t>(character - 'a' + 10);
    } else if (character >= 'A' && character <= 'F') {
      digit = static_cast<std::uint32_t>(character - 'A' + 10);
    } else {
      return false;
    }
    // Shifts in one hex digit per round; "00e9" gives 0xE9.
    value = (value << 4) | digit;
  }
  return true;
}

Expected<std::string, JsonBodyError> JsonCursor::read_string() {
  if (!consume('"')) return fail(JsonBodyError::Malformed);
  std::string out;
  while (m_position < m_text.size()) {
    const char character = m_text[m_position];
    if (character == '"') {
      ++m_position;
      return out;
    }
    // Raw control bytes below 0x20 must be escaped in JSON strings.
    if (static_cast<std::uint8_t>(character) < 0x20) return fail(JsonBodyError::Malformed);
    if (static_cast<std::uint8_t>(character) >= 0x80) {
      const std::size_t start = m_position;
      // The sequence is validated by decode_utf8 and then copied byte for byte rather than
      // re-encoded.
      if (!decode_utf8(m_text, m_position)) return fail(JsonBodyError::Malformed);
      out.append(m_text.substr(start, m_position - start));
      continue;
    }
    ++m_position;
    if (character != '\\') {
      out.push_back(character);
      continue;
    }
    if (m_position == m_text.size()) return fail(JsonBodyError::Malformed);
    const char escape = m_text[m_position++];
    switch (escape) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case '/': out.push_back('/'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'u': {
        std::uint32_t code_point = 0;
        if (!read_hex4(code_point)) return fail(JsonBodyError::Malformed);
        // A low surrogate without a preceding high one is rejected.
        if (code_point >= 0xDC00 && code_point <= 0xDFFF) return fail(JsonBodyError::Malformed);
        if (code_point >= 0xD800 && code_point <= 0xDBFF) {
          // A high surrogate must be followed at once by an escaped low one.
          std::uint32_t low = 0;
          if (m_text.substr(m_position, 2) != "\\u") return fail(JsonBodyError::Malformed);
          m_position += 2;
          if (!read_hex4(low) || low < 0xDC00 || low > 0xDFFF) return fail(JsonBodyError::Malformed);
          code_point = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(out, code_point);
        break;
      }
      default:
        return fail(JsonBodyError::Malformed);
    }
  }
  // The text ended inside the string.
  return fail(JsonBodyError::Malformed);  // no closing quote
}

bool JsonCursor::read_literal(std::string_view literal) noexcept {
  // substr stops at the end of the text, so a literal cut short there compares unequal.
  if (m_text.substr(m_position, literal.size()) != literal) return false;
  m_position += literal.size();
  return true;
}

bool JsonCursor::read_digits() noexcept {
  const std::size_t start = m_position;
  while (m_position < m_text.size() && is_digit(m_text[m_position])) ++m_position;
  return m_position > start;
}

// -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
bool JsonCursor::read_number() noexcept {
  if (m_position < m_text.size() && m_text[m_position] == '-') ++m_position;
  if (m_position == m_text.size() || !is_digit(m_text[m_position])) return false;
  // A leading zero is taken alone, so "01" reads as "0" and leaves "1" for the caller to reject.
  if (m_text[m_position] == '0') {
    ++m_position;
  } else if (!read_digits()) {
    return false;
  }
  if (m_position < m_text.size() && m_text[m_position] == '.') {
    ++m_position;
    if (!read_digits()) return false;
  }
  if (m_position < m_text.size() && (m_text[m_position] == 'e' || m_text[m_position] == 'E')) {
    ++m_position;
    if (m_position < m_text.size() && (m_text[m_position] == '+' || m_text[m_position] == '-')) ++m_position;
    if (!read_digits()) return false;
  }
  return true;
}

Expected<void, JsonBodyError> JsonCursor::skip_scalar() {
  const char next = peek();
  if (next == '"') {
    auto text = read_string();
    if (!text) return fail(text.error());
    return {};
  }
  // The first byte picks the reader. Anything other than a quote, t, f or n is tried as a number,
  // so a stray byte fails there as Malformed.
  const bool read = next == 't'   ? read_literal("true")
                    : next == 'f' ? read_literal("false")
                    : next == 'n' ? read_literal("null")
                                  : read_number();
  if (!read) return fail(JsonBodyError::Malformed);
  return {};
}

// The key text is discarded because skip_value only needs its syntax.
Expected<void, JsonBodyError> JsonCursor::read_member_key_and_colon() {
  if (peek() != '"') return fail(JsonBodyError::Malformed);
  auto key = read_string();
  if (!key) return fail(key.error());
  if (!consume(':')) return fail(JsonBodyError::Malformed);
  return {};
}

// Iterative, so that deep nesting costs heap, never stack.
Expected<void, JsonBodyError> JsonCursor::skip_value() {
  // Holds the closing byte expected for each open container, innermost last.
  std::vector<char> open_containers;
  while (true) {
    // Read one value; a non-empty container is entered and its first member
    // or element read on the next round.
    bool entered = false;
    if (consume('{')) {
      // For a non-empty object the first key is read now, so that the next round reads that
      // member's value.
      if (!consume('}')) {
        open_containers.push_back('}');
        if (auto key = read_member_key_and_colon(); !key) return key;
        entered = true;
      }
    } else if (consume('[')) {
      if (!consume(']')) {
        open_containers.push_back(']');
        entered = true;
      }
    } else if (auto scalar = skip_scalar(); !scalar) {
      return scalar;
    }
    if (entered) continue;
    // The value is complete: close every container that ends here.
    while (!open_containers.empty()) {
      const char closing = open_containers.back();
      if (consume(closing)) {
        open_containers.pop_back();
        continue;
      }
      // Neither a closer nor a comma is Malformed. In [1,] the comma passes, and ']' then fails on
      // the next round as a scalar.
      if (!consume(',')) return fail(JsonBodyError::Malformed);
      if (closing == '}') {
        if (auto key = read_member_key_and_colon(); !key) return key;
      }
      break;
    }
    if (open_containers.empty()) return {};
  }
}

}  // namespace tessal::node
