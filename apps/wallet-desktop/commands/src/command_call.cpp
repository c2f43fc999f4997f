#include "tessal/commands/command_call.hpp"

#include "tessal/commands/result_records.hpp"

namespace tessal::commands {

void Responder::fail_with_text(std::string_view text) {
  reply({CommandReply::Outcome::Error, serialize_text_result(text)});
}

}  // namespace tessal::commands
