// The shell's own buffers that carry a page call's arguments or its answer.
// The shell does not know which calls carry a password or a phrase, so every
// such buffer is wiped before it is released.
#pragma once

#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tessal/commands/command_call.hpp"

namespace tessal::shell {

// A NUL-terminated text in a block from malloc that the shell was handed (the
// web engine's JSON text of a script message, from g_malloc, which is malloc
// here). On release the whole block is wiped, then given to `release`.
class ReceivedText {
 public:
  using Release = void (*)(void*);
  explicit ReceivedText(char* text, Release release = std::free) noexcept : text_(text), release_(release) {}
  ~ReceivedText();
  ReceivedText(const ReceivedText&) = delete;
  ReceivedText& operator=(const ReceivedText&) = delete;

  // Empty when nothing was handed over.
  [[nodiscard]] std::string_view view() const noexcept { return text_ ? std::string_view(text_) : std::string_view(); }

 private:
  char* text_;
  Release release_;
};

// Wipes, when it goes, every string of a call's arguments (the command
// layer's walk); the value itself stays with its owner.
class ArgumentsWipe {
 public:
  explicit ArgumentsWipe(nlohmann::json& arguments) noexcept : arguments_(arguments) {}
  ~ArgumentsWipe();
  ArgumentsWipe(const ArgumentsWipe&) = delete;
  ArgumentsWipe& operator=(const ArgumentsWipe&) = delete;

 private:
  nlohmann::json& arguments_;
};

// Wipes, when it goes, a reply's text over its whole capacity; what a move
// took away is the new owner's to wipe.
class ReplyWipe {
 public:
  explicit ReplyWipe(commands::CommandReply& reply) noexcept : reply_(reply) {}
  ~ReplyWipe();
  ReplyWipe(const ReplyWipe&) = delete;
  ReplyWipe& operator=(const ReplyWipe&) = delete;

 private:
  commands::CommandReply& reply_;
};

}  // namespace tessal::shell
