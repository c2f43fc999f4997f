// canonical_recovery_phrase on typed text: white space, NFKD forms, and every
// way a typed phrase can be refused, in the order the checks run.
#include <gtest/gtest.h>

#include <string>

#include "recovery_phrase_test_helpers.hpp"
#include "tessal/core/recovery_phrase.hpp"

namespace tessal {
namespace {

using test::join;
using test::plain;
using test::split_spaces;

// `word` spelled in fullwidth Latin letters (U+FF41..U+FF5A), which NFKD maps back to ASCII.
std::string fullwidth(std::string_view word) {
  // Each ASCII lower-case letter becomes the three bytes EF BD 81 + (letter - 'a'), e.g. 'a' gives
  // EF BD 81 and 'z' gives EF BD 9A; other characters are not handled.
  std::string text;
  for (const char letter : word) text += {'\xEF', '\xBD', static_cast<char>(0x81 + (letter - 'a'))};
  return text;
}

// The zero-seed phrase with word `position` replaced by `word`.
std::string zero_phrase_with(std::size_t position, std::string word) {
  // at() throws on a position outside the phrase, so a bad position fails the test loudly instead
  // of writing past the end.
  auto words = split_spaces(test::kZeroSeedPhrase);
  words.at(position) = std::move(word);
  return join(words, " ");
}

std::string replace_first(std::string text, std::string_view from, std::string_view to) {
  // If `from` is absent, find returns npos and replace throws std::out_of_range.
  return text.replace(text.find(from), from.size(), to);
}

// One accepted spelling: a name for SCOPED_TRACE, the typed text and the canonical text it must
// produce.
struct CanonicalCase {
  const char* name;
  std::string typed;
  std::string_view canonical;
};

TEST(CanonicalRecoveryPhrase, TypedVariantsGiveTheSameCanonicalText) {
  const auto zero = split_spaces(test::kZeroSeedPhrase);
  const std::string phrase(test::kZeroSeedPhrase);
  std::string padded_to_limit = phrase;
  // Padding with spaces to exactly 1024 bytes probes the length limit from the accepted side; the
  // refused table uses 1025.
  padded_to_limit.resize(1024, ' ');

  const CanonicalCase cases[] = {
      {"already canonical", phrase, test::kZeroSeedPhrase},
      {"several spaces", join(zero, "   "), test::kZeroSeedPhrase},
      {"tabs", join(zero, "\t"), test::kZeroSeedPhrase},
      {"line breaks", join(zero, "\n"), test::kZeroSeedPhrase},
      {"CR LF and mixed runs", join(zero, " \r\n\t "), test::kZeroSeedPhrase},
      {"leading and trailing white space", "\n\t  " + phrase + " \t\n", test::kZeroSeedPhrase},
      {"ideographic space U+3000", join(zero, "\xE3\x80\x80"), test::kZeroSeedPhrase},
      {"no-break space U+00A0", join(zero, "\xC2\xA0"), test::kZeroSeedPhrase},
      {"line separator U+2028 (kept by NFKD)", join(zero, "\xE2\x80\xA8"), test::kZeroSeedPhrase},
      {"ogham space U+1680 (kept by NFKD)", join(zero, "\xE1\x9A\x80"), test::kZeroSeedPhrase},
      {"next line U+0085", join(zero, "\xC2\x85"), test::kZeroSeedPhrase},
      {"exactly 1024 bytes with trailing spaces", padded_to_limit, test::kZeroSeedPhrase},
      {"fullwidth letters", zero_phrase_with(23, fullwidth("art")), test::kZeroSeedPhrase},
      {"every word fullwidth", [&] {
         std::vector<std::string> words;
         for (const auto& word : zero) words.push_back(fullwidth(word));
         // Fullwidth words joined by ideographic spaces combine both NFKD mappings in one phrase.
         return join(words, "\xE3\x80\x80");
       }(),
       test::kZeroSeedPhrase},
      {"ligature fi U+FB01", replace_first(std::string(test::kPhraseWithFirst), "first", "\xEF\xAC\x81rst"),
       test::kPhraseWithFirst},
      {"ligature fl U+FB02", replace_first(std::string(test::kPhraseWithFlash), "flash", "\xEF\xAC\x82" "ash"),
       test::kPhraseWithFlash},
      {"circled letter a U+24D0", zero_phrase_with(0, "\xE2\x93\x90" "bandon"), test::kZeroSeedPhrase},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const auto canonical = canonical_recovery_phrase(row.typed);
    // On failure the error is printed through the PrintTo overload from the helpers header.
    ASSERT_TRUE(canonical.has_value()) << ::testing::PrintToString(canonical.error());
    EXPECT_EQ(plain(*canonical), row.canonical);
    // The canonical text must sit in a buffer with no spare capacity.
    EXPECT_EQ(canonical->capacity(), canonical->size());
  }
}

struct RefusedCase {
  const char* name;
  std::string typed;
  RecoveryPhraseError error;
};

TEST(CanonicalRecoveryPhrase, RefusedInputs) {
  const std::string phrase(test::kZeroSeedPhrase);
  std::string over_limit = phrase;
  // One byte over the 1024-byte limit, although the words themselves form a valid phrase.
  over_limit.resize(1025, ' ');

  // Valid phrases of 12, 15, 18 or 21 words report wrong_word_count with the count found, while
  // any count that is not a valid phrase length, such as 13, 23, 25 or 27, is simply
  // kInvalidPhrase.
  const RefusedCase cases[] = {
      {"empty", "", test::kInvalidPhrase},
      {"1025 bytes, a valid phrase padded with spaces", over_limit, test::kInvalidPhrase},
      {"white space only", " \t\n\xE3\x80\x80", test::kInvalidPhrase},
      {"wrong checksum word", zero_phrase_with(23, "abandon"), test::kInvalidPhrase},
      {"wrong checksum word, one index off", zero_phrase_with(23, "arrive"), test::kInvalidPhrase},
      {"entropy changed, checksum kept", zero_phrase_with(0, "ability"), test::kInvalidPhrase},
      {"valid 12 words", std::string(test::kValid12), RecoveryPhraseError::wrong_word_count(12)},
      {"valid 15 words", std::string(test::kValid15), RecoveryPhraseError::wrong_word_count(15)},
      {"valid 18 words", std::string(test::kValid18), RecoveryPhraseError::wrong_word_count(18)},
      {"valid 21 words", std::string(test::kValid21), RecoveryPhraseError::wrong_word_count(21)},
      {"valid 12 words in tabs", join(split_spaces(test::kValid12), "\t"), RecoveryPhraseError::wrong_word_count(12)},
      {"13 words", std::string(test::kValid12) + " abandon", test::kInvalidPhrase},
      {"23 words", phrase.substr(0, phrase.rfind(' ')), test::kInvalidPhrase},
      {"25 words", phrase + " art", test::kInvalidPhrase},
      {"27 words", phrase + " abandon abandon art", test::kInvalidPhrase},
      {"unknown word", zero_phrase_with(5, "tessal"), test::kInvalidPhrase},
      {"four-letter prefix of a word", zero_phrase_with(5, "aban"), test::kInvalidPhrase},
      {"capitalised word", zero_phrase_with(0, "Abandon"), test::kInvalidPhrase},
      {"upper-case word", zero_phrase_with(23, "ART"), test::kInvalidPhrase},
      {"fullwidth capital letters", zero_phrase_with(23, "\xEF\xBC\xA1\xEF\xBC\xB2\xEF\xBC\xB4"), test::kInvalidPhrase},
      {"accented letter", zero_phrase_with(23, "\xC3\xA1rt"), test::kInvalidPhrase},
      {"zero-width space is not white space", zero_phrase_with(1, "abandon\xE2\x80\x8B" "abandon"),
       test::kInvalidPhrase},
      {"invalid UTF-8", zero_phrase_with(2, "aband\xFFon"), test::kInvalidPhrase},
      {"encoded surrogate", zero_phrase_with(2, "\xED\xA0\x80"), test::kInvalidPhrase},
      {"embedded NUL", zero_phrase_with(2, std::string("aban\0don", 8)), test::kInvalidPhrase},
      {"words joined by a comma", replace_first(phrase, " ", ","), test::kInvalidPhrase},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const auto canonical = canonical_recovery_phrase(row.typed);
    // The streamed message is evaluated only when the assertion fails, i.e. when the result
    // unexpectedly holds a value, so dereferencing it there is valid.
    ASSERT_FALSE(canonical.has_value()) << plain(*canonical);
    EXPECT_EQ(canonical.error(), row.error);
  }
}

TEST(SeedFromRecoveryPhrase, ParsesAnyValidSpellingButOnlyThirtyTwoBytesOfEntropy) {
  // seed_from_recovery_phrase accepts the same spellings but only 24 words: valid 15- and 21-word
  // phrases give kInvalidEntropy rather than wrong_word_count.
  const struct {
    const char* name;
    std::string phrase;
    bool succeeds;
    RecoveryPhraseError error;
  } cases[] = {
      {"tabs and a fullwidth word", replace_first(join(split_spaces(test::kZeroSeedPhrase), "\t"), "art", fullwidth("art")),
       true, {}},
      {"15 words", std::string(test::kValid15), false, test::kInvalidEntropy},
      {"21 words", std::string(test::kValid21), false, test::kInvalidEntropy},
      {"wrong checksum word", zero_phrase_with(23, "abandon"), false, test::kInvalidPhrase},
      {"empty", "", false, test::kInvalidPhrase},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const auto seed = seed_from_recovery_phrase(test::secure(row.phrase));
    ASSERT_EQ(seed.has_value(), row.succeeds);
    // Rows that succeed carry a default error that is never compared.
    if (!row.succeeds) {
      EXPECT_EQ(seed.error(), row.error);
    }
  }
}

}  // namespace
}  // namespace tessal
