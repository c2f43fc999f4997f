#include "recovery_phrase_text.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <exception>

namespace tessal::recovery_phrase_internal {
namespace {

// Every code point with the White_Space property (Unicode PropList.txt).
// After NFKD most of the wide and non-breaking spaces have become U+0020,
// but the full set is kept so the split does not depend on that.
constexpr std::array<std::int32_t, 25> kWhiteSpace{
    0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680,
    0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
    0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
};
static_assert(std::ranges::is_sorted(kWhiteSpace));

// Compatibility decomposition with canonical ordering: NFKD. No composition,
// no case folding, no stripping.
constexpr auto kNfkdOptions = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT);

}  // namespace

bool is_unicode_white_space(std::int32_t code_point) noexcept {
  return std::ranges::binary_search(kWhiteSpace, code_point);
}

Expected<SecureCodePoints, RecoveryPhraseError> nfkd_code_points(std::string_view text) {
  const auto invalid = RecoveryPhraseError::of(RecoveryPhraseError::Kind::InvalidPhrase);
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  const auto length = static_cast<utf8proc_ssize_t>(text.size());

  // utf8proc_decompose writes into a buffer we own, so it can be wiped; the
  // first call only counts (it writes nothing into an empty buffer).
  const utf8proc_ssize_t needed = utf8proc_decompose(bytes, length, nullptr, 0, kNfkdOptions);
  if (needed < 0) return fail(invalid);

  SecureCodePoints code_points;
  try {
    code_points.resize(static_cast<std::size_t>(needed));
  } catch (const std::exception&) {
    return fail(invalid);
  }
  const utf8proc_ssize_t written = utf8proc_decompose(bytes, length, code_points.data(), needed, kNfkdOptions);
  if (written != needed) return fail(invalid);
  return code_points;
}

void wipe_and_release(SecureString& text) noexcept {
  // Growing to the capacity never reallocates; it makes every byte of the
  // buffer, the unused tail included, part of the string so all can be wiped.
  text.resize(text.capacity());
  secure_wipe(text.data(), text.size());
  text.clear();
  text.shrink_to_fit();
}

}  // namespace tessal::recovery_phrase_internal
