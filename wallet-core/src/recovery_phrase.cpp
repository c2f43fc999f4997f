/*
 * Converts between the 24-word English recovery phrase and the wallet seed. A seed becomes word
 * indices and then space-separated text. Typed text is turned back into a canonical phrase, and a
 * phrase is turned into its seed, all through the mnemonic parser and the word list.
 */
#include "tessal/core/recovery_phrase.hpp"

#include <exception>
#include <span>
#include <string_view>

#include "recovery_phrase_mnemonic.hpp"
#include "recovery_phrase_text.hpp"
#include "recovery_phrase_word_list.hpp"

namespace tessal {

using recovery_phrase_internal::english_word_list;
using recovery_phrase_internal::parse_english_mnemonic;
using Kind = RecoveryPhraseError::Kind;

Expected<SecureString, RecoveryPhraseError> render_recovery_phrase(const RecoveryWordIndices& words) {
  const auto list = english_word_list();
  // The final length is one space between each pair of words plus the length of every word, so for
  // 24 words it starts at 23.
  std::size_t length = kRecoveryPhraseWords - 1;  // the separators
  for (std::size_t i = 0; i < kRecoveryPhraseWords; ++i) {
    // An overflow is reported as TooLong instead of wrapping round to a short buffer.
    if (__builtin_add_overflow(length, list[words.at(i)].size(), &length)) {
      return fail(RecoveryPhraseError::of(Kind::TooLong));
    }
  }

  // One buffer of exactly the final length: the appends below never
  // reallocate, so no partial copy of the phrase is ever left behind. Should
  // reserving fail, the allocator wipes whatever it had handed out.
  SecureString text;
  try {
    text.reserve(length);
  } catch (const std::exception&) {
    return fail(RecoveryPhraseError::of(Kind::TooLong));
  }
  for (std::size_t i = 0; i < kRecoveryPhraseWords; ++i) {
    if (i != 0) text.push_back(' ');
    text.append(list[words.at(i)]);
  }
  return text;
}

Expected<SecureString, RecoveryPhraseError> recovery_phrase_from_seed(const WalletSeed& seed) {
  const auto words = recovery_phrase_internal::word_indices_from_entropy(seed.bytes());
  if (!words) return fail(words.error());
  return render_recovery_phrase(*words);
}

Expected<SecureString, RecoveryPhraseError> canonical_recovery_phrase(std::string_view typed) {
  // Empty or oversized input is rejected before any normalisation work.
  if (typed.empty() || typed.size() > kMaxTypedRecoveryPhraseBytes) {
    return fail(RecoveryPhraseError::of(Kind::InvalidPhrase));
  }
  const auto parsed = parse_english_mnemonic(typed);
  if (!parsed) return fail(parsed.error());
  // The parser accepts 12 to 24 words, but only the full count is canonical here; any other valid
  // count gets an error that carries the count.
  if (parsed->word_count != kRecoveryPhraseWords) {
    return fail(RecoveryPhraseError::wrong_word_count(parsed->word_count));
  }
  if (parsed->entropy_size != WalletSeed::size_bytes) return fail(RecoveryPhraseError::of(Kind::InvalidEntropy));
  // Rendering again from the indices gives single spaces and the list's spelling, whatever spacing
  // or Unicode form was typed.
  return render_recovery_phrase(parsed->words);
}

Expected<WalletSeed, RecoveryPhraseError> seed_from_recovery_phrase(SecureString&& phrase) {
  // The guard wipes and releases the caller's phrase on every return, success included.
  const WipeGuard release_phrase([&phrase]() noexcept { recovery_phrase_internal::wipe_and_release(phrase); });
  const auto parsed = parse_english_mnemonic(phrase);
  if (!parsed) return fail(parsed.error());
  if (parsed->entropy_size != WalletSeed::size_bytes) return fail(RecoveryPhraseError::of(Kind::InvalidEntropy));
  return WalletSeed(parsed->entropy.bytes());
}

}  // namespace tessal
