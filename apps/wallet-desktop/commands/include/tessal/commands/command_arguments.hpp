// Reading a call's arguments: one key at a time, in the command's order, each
// decoded as the kind the command wants. The first failure becomes the shell's
// argument error text. Values are moved out of the JSON value, never copied.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessal/commands/secret_string.hpp"
#include "tessal/core/expected.hpp"

namespace tessal::commands {

// "invalid args `{key}` for command `{command}`: {reason}"
[[nodiscard]] std::string argument_error_text(std::string_view command, std::string_view key,
                                              std::string_view reason);

class CommandArguments {
 public:
  // `arguments` must outlive the reader; the values read are moved out of it.
  CommandArguments(nlohmann::json& arguments, std::string_view command) : arguments_(arguments), command_(command) {}

  // A JSON string.
  [[nodiscard]] Expected<std::string, std::string> text(std::string_view key);
  // A JSON string that is a password or a phrase: its buffer goes straight
  // into the secret, and what the move leaves behind is wiped.
  [[nodiscard]] Expected<SecretString, std::string> secret(std::string_view key);
  // A JSON array whose elements are integers from 0 to 255.
  [[nodiscard]] Expected<std::vector<std::uint8_t>, std::string> bytes(std::string_view key);

 private:
  // The value under `key`, or the missing-key error (also when the
  // arguments are not an object).
  [[nodiscard]] Expected<nlohmann::json*, std::string> find(std::string_view key);
  [[nodiscard]] Expected<std::string*, std::string> find_string(std::string_view key);
  [[nodiscard]] std::string error(std::string_view key, std::string_view reason) const;

  nlohmann::json& arguments_;
  std::string_view command_;
};

// Overwrites every string held anywhere in `value` (spare capacity included)
// and empties it. Object keys are names, not data, and stay. Iterative, so
// deep nesting from outside cannot exhaust the stack.
void wipe_json_strings(nlohmann::json& value) noexcept;

}  // namespace tessal::commands
