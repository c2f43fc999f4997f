#include "recovery_phrase_word_list.hpp"

#include <cstddef>

namespace tessal::recovery_phrase_internal {
namespace {

// Orders a word given as code points against a list word the way the list is
// sorted: letter by letter, a prefix first. The list is lower-case ASCII, so a
// word holding any other code point finds no match.
[[nodiscard]] int compare_word(std::span<const std::int32_t> code_points, std::string_view word) noexcept {
  const std::size_t common = code_points.size() < word.size() ? code_points.size() : word.size();
  for (std::size_t i = 0; i < common; ++i) {
    const std::int32_t letter = static_cast<unsigned char>(word[i]);
    if (code_points[i] != letter) return code_points[i] < letter ? -1 : 1;
  }
  if (code_points.size() == word.size()) return 0;
  return code_points.size() < word.size() ? -1 : 1;
}

}  // namespace

std::optional<std::uint16_t> find_english_word(std::span<const std::int32_t> code_points) noexcept {
  const auto words = english_word_list();
  std::size_t low = 0;
  std::size_t high = words.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const int order = compare_word(code_points, words[middle]);
    if (order == 0) return static_cast<std::uint16_t>(middle);
    if (order < 0) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return std::nullopt;
}

}  // namespace tessal::recovery_phrase_internal
