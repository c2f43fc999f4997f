/*
 * Delivers a call's single reply: the first reply goes to the sink, which is moved out so it runs
 * at most once, and any later reply is wiped and dropped.
 */
#include "tessal/commands/command_call.hpp"

#include "tessal/commands/result_records.hpp"
#include "tessal/core/secure_memory.hpp"

namespace tessal::commands {

void Responder::reply(CommandReply reply) {
  if (answered_.exchange(true)) {
    secure_wipe(reply.json.data(), reply.json.capacity());
    return;
  }
  Sink sink = std::move(sink_);
  if (sink) sink(std::move(reply));
}

void Responder::fail_with_text(std::string_view text) {
  // The text becomes a JSON error value and goes through reply, so it is dropped like any other
  // reply once the call has been answered.
  reply({CommandReply::Outcome::Error, serialize_text_result(text)});
}

}  // namespace tessal::commands
