// Typed phrase text: NFKD normalisation into a buffer of ours, splitting on
// Unicode white space, and wiping a phrase string before it is released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tessal/core/expected.hpp"
#include "tessal/core/recovery_phrase.hpp"
#include "tessal/core/secure_memory.hpp"

namespace tessal::recovery_phrase_internal {

// Unicode code points in a buffer that is wiped whenever it is freed.
using SecureCodePoints = std::vector<std::int32_t, SecureAllocator<std::int32_t>>;

// The NFKD form of UTF-8 `text` as code points. InvalidPhrase for text that is
// not valid UTF-8, or when the buffer cannot be allocated.
[[nodiscard]] Expected<SecureCodePoints, RecoveryPhraseError> nfkd_code_points(std::string_view text);

// True for the code points with the Unicode White_Space property.
[[nodiscard]] bool is_unicode_white_space(std::int32_t code_point) noexcept;

// Walks the words of a code-point text: maximal runs of code points that are
// not white space, in order. Leading and trailing white space yield nothing.
class WordCursor {
 public:
  explicit WordCursor(std::span<const std::int32_t> text) noexcept : text_(text) {}

  // The next word, or an empty span once the text is used up.
  [[nodiscard]] std::span<const std::int32_t> next() noexcept {
    while (position_ < text_.size() && is_unicode_white_space(text_[position_])) ++position_;
    const std::size_t start = position_;
    while (position_ < text_.size() && !is_unicode_white_space(text_[position_])) ++position_;
    return text_.subspan(start, position_ - start);
  }

 private:
  std::span<const std::int32_t> text_;
  std::size_t position_ = 0;
};

// Overwrites `text` with zeros over its whole capacity (the inline buffer of a
// short string included) and leaves it empty, its heap block released.
void wipe_and_release(SecureString& text) noexcept;

}  // namespace tessal::recovery_phrase_internal
