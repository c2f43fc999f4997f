/*
 * Turns job outcomes into a call's reply. Failures become a text error, and results become their
 * JSON. A secret text is escaped into a buffer sized up front, and both the reply text and the
 * secret are wiped after they are handed over.
 */
#include "command_replies.hpp"

namespace tessal::commands {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The escape of one byte, or empty when it is written as it is.
std::string_view escape_of(char c) {
  switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\f': return "\\f";
    case '\r': return "\\r";
    default: return {};
  }
}

std::size_t escaped_length(char c) {
  if (const auto escape = escape_of(c); !escape.empty()) return escape.size();
  return static_cast<unsigned char>(c) < 0x20 ? 6 : 1;
}

}  // namespace

std::string secret_text_result(std::string_view text) {
  // Two bytes for the quotes plus each byte's escaped length, so the single reserve holds the
  // whole result and the appends never reallocate.
  std::size_t length = 2;
  for (const char c : text) length += escaped_length(c);
  std::string json;
  json.reserve(length);
  json += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (const auto escape = escape_of(c); !escape.empty()) {
      json += escape;
    } else if (byte < 0x20) {
      json += "\\u00";
      json += kHexDigits[byte >> 4];
      json += kHexDigits[byte & 0x0f];
    } else {
      json += c;
    }
  }
  json += '"';
  return json;
}

void answer_outcome(TaskCall& call, JobOutcome<void>&& outcome) {
  if (!outcome) return call.fail_with_text(outcome.error());
  call.succeed(serialize_null_result());
}

void answer_outcome(TaskCall& call, JobOutcome<SecureString>&& outcome) {
  if (!outcome) return call.fail_with_text(outcome.error());
  std::string reply = secret_text_result(*outcome);
  call.succeed(std::move(reply));
  // A long text's buffer went to the responder; a short one left its bytes here.
  secure_wipe(reply.data(), reply.capacity());
  reply.clear();
  // The phrase itself is wiped in place and cleared after the reply has been passed on.
  secure_wipe(outcome->data(), outcome->capacity());
  outcome->clear();
}

void answer_outcome(TaskCall& call, node::LocalNodeStatus&& status) {
  call.succeed(serialize_command_result(status));
}

}  // namespace tessal::commands
