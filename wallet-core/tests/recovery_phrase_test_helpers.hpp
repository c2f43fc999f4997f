// Shared helpers of the recovery phrase tests.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tessal/core/recovery_phrase.hpp"

namespace tessal {

// Googletest finds this overload by argument-dependent lookup in namespace tessal; kNames must
// follow the order of Kind's values, which DeclarationOrderIsFixed checks.
inline void PrintTo(const RecoveryPhraseError& error, std::ostream* out) {
  static constexpr const char* kNames[] = {"InvalidEntropy", "InvalidPhrase", "WrongWordCount", "TooLong"};
  *out << kNames[static_cast<int>(error.kind)];
  // Only WrongWordCount prints its expected and found counts; the other kinds carry none worth
  // showing.
  if (error.kind == RecoveryPhraseError::Kind::WrongWordCount) *out << "(" << error.expected << ", " << error.found << ")";
}

namespace test {

// Copies the text into a SecureString, as seed_from_recovery_phrase requires.
inline SecureString secure(std::string_view text) { return SecureString(text.begin(), text.end()); }

inline std::string plain(const SecureString& text) { return std::string(text.begin(), text.end()); }

// Splits on single ' ' only: "a  b" yields "a", "" and "b", and empty text yields one empty word,
// because the loop runs while start <= size.
inline std::vector<std::string> split_spaces(std::string_view text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= text.size()) {
    // With no further space, find returns npos and min clamps it to the end, so the last word is
    // taken and start moves past the size, ending the loop.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

inline std::string join(const std::vector<std::string>& words, std::string_view separator) {
  std::string text;
  // The separator goes before every word but the first.
  for (std::size_t i = 0; i < words.size(); ++i) text.append(i == 0 ? "" : separator).append(words[i]);
  return text;
}

// Errors of these kinds carry no counts, so one prebuilt value serves for every comparison.
inline constexpr RecoveryPhraseError kInvalidPhrase = RecoveryPhraseError::of(RecoveryPhraseError::Kind::InvalidPhrase);
inline constexpr RecoveryPhraseError kInvalidEntropy = RecoveryPhraseError::of(RecoveryPhraseError::Kind::InvalidEntropy);

// Official 24-word phrases (32-byte entropy) and two valid phrases of other
// BIP-39 lengths that the official English vectors lack.
inline constexpr std::string_view kZeroSeedPhrase =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon art";
// Contains "first", which the fi-ligature test rewrites.
inline constexpr std::string_view kPhraseWithFirst =
    "all hour make first leader extend hole alien behind guard gospel lava path output census museum "
    "junior mass reopen famous sing advance salt reform";
// Contains "flash", which the fl-ligature test rewrites.
inline constexpr std::string_view kPhraseWithFlash =
    "panda eyebrow bullet gorilla call smoke muffin taste mesh discover soft ostrich alcohol speed nation "
    "flash devote level hobby quick inner drive ghost inside";
inline constexpr std::string_view kValid12 =
    "legal winner thank year wave sausage worth useful legal winner thank yellow";
inline constexpr std::string_view kValid15 =
    "absurd avoid scissors anxiety gather lottery category door army half long cage bachelor another fatal";
inline constexpr std::string_view kValid18 =
    "legal winner thank year wave sausage worth useful legal winner thank year wave sausage worth useful "
    "legal will";
inline constexpr std::string_view kValid21 =
    "absurd avoid scissors anxiety gather lottery category door army half long cage bachelor another expect "
    "people blade school educate curtain shop";

}  // namespace test
}  // namespace tessal
