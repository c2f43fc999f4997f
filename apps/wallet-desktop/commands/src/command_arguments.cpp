/*
 * Reads typed values out of one command's JSON arguments and builds the error texts for keys that
 * are absent or of the wrong kind. `find` looks up a key; `find_string` and `bytes` check the JSON
 * kind; `text` moves the string out, and `secret` moves it into a `SecretString`. Every failure
 * text goes through `argument_error_text` with the command name kept in the object.
 * `wipe_json_strings` walks a parsed value and overwrites each string and binary buffer in place.
 */
#include "tessal/commands/command_arguments.hpp"

#include "tessal/core/secure_memory.hpp"

namespace tessal::commands {
namespace {

using nlohmann::json;

// The kind of a JSON value as the reasons name it. Values themselves never
// appear in a reason: a mistyped argument may be a password.
std::string_view kind_name(const json& value) {
  // Signed and unsigned integers both map to "integer", so a reason does not depend on how the
  // parser stored the number. `discarded`, and any value outside the enum, falls through to the
  // text after the switch.
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "integer";
    case json::value_t::number_float: return "floating point number";
    case json::value_t::string: return "string";
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    case json::value_t::binary: return "byte buffer";
    case json::value_t::discarded: break;
  }
  return "discarded value";
}

// For example, a number where a string is wanted gives "invalid type: integer, expected a string".
std::string invalid_type(const json& value, std::string_view expected) {
  return "invalid type: " + std::string(kind_name(value)) + ", expected " + std::string(expected);
}

constexpr std::string_view kByteRange = "an integer from 0 to 255";

// The whole capacity is wiped, not just the size, so bytes left past the end by earlier, longer
// contents are overwritten too. `clear` then leaves the string empty.
void wipe_string(std::string& text) noexcept {
  secure_wipe(text.data(), text.capacity());
  text.clear();
}

// An explicit stack instead of recursion keeps deep nesting off the call stack. Only object values
// are pushed, so keys are left as they are. Growing `pending` is the one step that can throw.
void wipe_all_strings(json& value) {
  std::vector<json*> pending{&value};
  while (!pending.empty()) {
    json* current = pending.back();
    pending.pop_back();
    switch (current->type()) {
      case json::value_t::string: wipe_string(current->get_ref<std::string&>()); break;
      case json::value_t::array:
        for (auto& element : *current) pending.push_back(&element);
        break;
      case json::value_t::object:
        for (auto& item : current->items()) pending.push_back(&item.value());
        break;
      case json::value_t::binary: {
        auto& binary = current->get_binary();
        secure_wipe(binary.data(), binary.size());
        break;
      }
      default: break;
    }
  }
}

}  // namespace

// For example, command `open_wallet`, key `path` and reason R give "invalid args `path` for
// command `open_wallet`: R".
std::string argument_error_text(std::string_view command, std::string_view key, std::string_view reason) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += reason;
  return text;
}

std::string CommandArguments::error(std::string_view key, std::string_view reason) const {
  return argument_error_text(command_, key, reason);
}

// A non-object argument value is reported exactly like an absent key. The pointer points into
// `arguments_` and stays valid only while that value is unchanged.
Expected<json*, std::string> CommandArguments::find(std::string_view key) {
  if (arguments_.is_object()) {
    if (const auto found = arguments_.find(key); found != arguments_.end()) return &*found;
  }
  const std::string reason =
      "command " + std::string(command_) + " missing required key " + std::string(key);
  return fail(error(key, reason));
}

Expected<std::string*, std::string> CommandArguments::find_string(std::string_view key) {
  auto value = find(key);
  if (!value) return fail(std::move(value.error()));
  if (!(*value)->is_string()) return fail(error(key, invalid_type(**value, "a string")));
  return &(*value)->get_ref<std::string&>();
}

// Moves the string out of the JSON value, so a second read of the same key finds it in a
// moved-from state.
Expected<std::string, std::string> CommandArguments::text(std::string_view key) {
  auto found = find_string(key);
  if (!found) return fail(std::move(found.error()));
  return std::move(**found);
}

Expected<SecretString, std::string> CommandArguments::secret(std::string_view key) {
  auto found = find_string(key);
  if (!found) return fail(std::move(found.error()));
  // The constructor takes the buffer and wipes what the move leaves behind.
  return SecretString(std::move(**found));
}

// Elements are checked in order, and the first bad one ends the call with its index. For example,
// [1, 300] gives "invalid value: integer 300 at index 1, expected an integer from 0 to 255", and
// [1.5] gives "invalid type: floating point number at index 0, …".
Expected<std::vector<std::uint8_t>, std::string> CommandArguments::bytes(std::string_view key) {
  auto value = find(key);
  if (!value) return fail(std::move(value.error()));
  const json& array = **value;
  if (!array.is_array()) return fail(error(key, invalid_type(array, "a sequence of integers from 0 to 255")));
  std::vector<std::uint8_t> bytes;
  bytes.reserve(array.size());
  for (std::size_t index = 0; index < array.size(); ++index) {
    const json& element = array[index];
    const std::string at = " at index " + std::to_string(index);
    if (element.is_number_unsigned()) {
      const auto number = element.get<std::uint64_t>();
      if (number > 255) {
        return fail(error(key, "invalid value: integer " + std::to_string(number) + at + ", expected " +
                                   std::string(kByteRange)));
      }
      bytes.push_back(static_cast<std::uint8_t>(number));
    } else if (element.is_number_integer()) {
      // Signed integers only hold negative numbers here: the reader keeps
      // the others unsigned. Accept a non-negative one all the same.
      const auto number = element.get<std::int64_t>();
      if (number < 0 || number > 255) {
        return fail(error(key, "invalid value: integer " + std::to_string(number) + at + ", expected " +
                                   std::string(kByteRange)));
      }
      bytes.push_back(static_cast<std::uint8_t>(number));
    } else {
      return fail(error(key, "invalid type: " + std::string(kind_name(element)) + at + ", expected " +
                                 std::string(kByteRange)));
    }
  }
  return bytes;
}

// This is the noexcept entry point, so a caller can use it during cleanup.
void wipe_json_strings(json& value) noexcept {
  try {
    wipe_all_strings(value);
  } catch (...) {
    // Out of memory for the walk: the value is freed unwiped all the same.
  }
}

}  // namespace tessal::commands
