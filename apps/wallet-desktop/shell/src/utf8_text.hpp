// Counting and cutting text by characters (Unicode scalar values). Bytes that
// are not valid UTF-8 count as one character each and come out as U+FFFD, so
// what we write or show is always valid UTF-8.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tessal::shell {

// Appends the first `count` characters of `text` to `out`; each character is
// passed through `map` when given (it receives the character's UTF-8 bytes).
void append_characters(std::string_view text, std::size_t count, std::string& out,
                       const std::function<void(std::string_view, std::string&)>& map = {});

[[nodiscard]] std::string first_characters(std::string_view text, std::size_t count);

}  // namespace tessal::shell
