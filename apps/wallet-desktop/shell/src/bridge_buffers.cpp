#include "bridge_buffers.hpp"

#include <malloc.h>

#include "tessal/commands/command_arguments.hpp"
#include "tessal/core/secure_memory.hpp"

namespace tessal::shell {

ReceivedText::~ReceivedText() {
  if (!text_) return;
  // The block may be longer than the text: its whole usable size is wiped.
  secure_wipe(text_, ::malloc_usable_size(text_));
  release_(text_);
}

ArgumentsWipe::~ArgumentsWipe() { commands::wipe_json_strings(arguments_); }

ReplyWipe::~ReplyWipe() {
  secure_wipe(reply_.json.data(), reply_.json.capacity());
  reply_.json.clear();
}

}  // namespace tessal::shell
