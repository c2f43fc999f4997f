// The English BIP-39 word list, compiled into the library, and word lookup.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "tessal/core/recovery_phrase.hpp"

namespace tessal::recovery_phrase_internal {

// The 2048 words in list order (sorted, lower-case ASCII, 3 to 8 letters).
// Defined in the source generated from data/bip39-english.txt.
[[nodiscard]] std::span<const std::string_view, kRecoveryWordListSize> english_word_list() noexcept;

// The index of the word whose letters are exactly `code_points`, by binary
// search; nothing when no word of the list is spelled so.
[[nodiscard]] std::optional<std::uint16_t> find_english_word(std::span<const std::int32_t> code_points) noexcept;

}  // namespace tessal::recovery_phrase_internal
