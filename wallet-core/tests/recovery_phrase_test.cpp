// Seed <-> phrase: the compiled-in word list, the official vectors, rendering
// and the hand-over of the phrase to seed_from_recovery_phrase.
#include "tessal/core/recovery_phrase.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <random>

#include "recovery_phrase_test_helpers.hpp"
#include "recovery_phrase_word_list.hpp"
#include "test_support.hpp"

namespace tessal {
namespace {

using test::plain;
using test::secure;
using Kind = RecoveryPhraseError::Kind;

// Builds a seed from test bytes; the EXPECT reports any length other than 32.
WalletSeed seed_of(const std::vector<std::uint8_t>& bytes) {
  EXPECT_EQ(bytes.size(), 32u);
  return WalletSeed(std::span<const std::uint8_t, 32>(bytes.data(), 32));
}

// Widens each byte to int32, which equals the code point only for ASCII, the only text the tests
// pass through it.
std::vector<std::int32_t> code_points_of(std::string_view word) { return {word.begin(), word.end()}; }

TEST(RecoveryWordList, CompiledInListHasTheReferenceDigest) {
  std::string joined;
  // Each word is followed by a newline, so the digest covers every word, their order and their
  // count; any change to the list changes it.
  for (const auto word : recovery_phrase_internal::english_word_list()) joined.append(word).push_back('\n');
  std::uint8_t digest[32];
  unsigned int size = 0;
  // EVP_Digest returns 1 on success and stores the digest length, 32 for SHA-256, in size.
  ASSERT_EQ(EVP_Digest(joined.data(), joined.size(), digest, &size, EVP_sha256(), nullptr), 1);
  EXPECT_EQ(test::to_hex(digest, size), "2f5eed53a4727b4bf8880d8f3f199efc90e58503646d9ff8eff3a2ed3b24dbda");
}

TEST(RecoveryWordList, EveryWordIsFoundAtItsIndex) {
  const auto list = recovery_phrase_internal::english_word_list();
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(recovery_phrase_internal::find_english_word(code_points_of(list[i])), i) << list[i];
  }
}

TEST(RecoveryWordList, NearMissesAreNotFound) {
  // Lookup is exact and case-sensitive: prefixes, extensions, a trailing space and a capital
  // letter must all miss.
  for (const std::string_view text : {"", "a", "aaa", "abando", "abandonx", "zooo", "zzz", "act ", "Zoo"}) {
    EXPECT_FALSE(recovery_phrase_internal::find_english_word(code_points_of(text))) << '"' << text << '"';
  }
  // "zoo" with its first letter as a fullwidth code point.
  EXPECT_FALSE(recovery_phrase_internal::find_english_word(std::vector<std::int32_t>{0xFF5A, 'o', 'o'}));
}

TEST(RecoveryPhraseVectors, EveryThirtyTwoByteEntropyRoundTrips) {
  const auto vectors = test::load_json_vectors("bip39/vectors_english.json");
  std::size_t checked = 0;
  for (const auto& row : vectors.at("english")) {
    const auto entropy = test::from_hex(row.at(0).get<std::string>());
    const auto mnemonic = row.at(1).get<std::string>();
    // Each row holds entropy hex then the mnemonic; only 32-byte entropy maps to a 24-word phrase
    // and a seed.
    if (entropy.size() != 32) continue;
    SCOPED_TRACE(mnemonic);
    ++checked;

    const auto phrase = recovery_phrase_from_seed(seed_of(entropy));
    ASSERT_TRUE(phrase.has_value());
    EXPECT_EQ(plain(*phrase), mnemonic);

    const auto canonical = canonical_recovery_phrase(mnemonic);
    ASSERT_TRUE(canonical.has_value());
    EXPECT_EQ(plain(*canonical), mnemonic);

    const auto seed = seed_from_recovery_phrase(secure(mnemonic));
    ASSERT_TRUE(seed.has_value());
    EXPECT_EQ(test::to_hex(seed->bytes()), test::to_hex(entropy));
  }
  // The vector file must contain exactly eight rows with 32-byte entropy.
  EXPECT_EQ(checked, 8u);
}

TEST(RecoveryPhraseVectors, ShorterEntropyIsAValidPhraseButNotASeed) {
  const auto vectors = test::load_json_vectors("bip39/vectors_english.json");
  for (const auto& row : vectors.at("english")) {
    const auto entropy = test::from_hex(row.at(0).get<std::string>());
    const auto mnemonic = row.at(1).get<std::string>();
    if (entropy.size() == 32) continue;
    SCOPED_TRACE(mnemonic);
    EXPECT_EQ(canonical_recovery_phrase(mnemonic).error(),
              RecoveryPhraseError::wrong_word_count(entropy.size() * 3 / 4));
    EXPECT_EQ(seed_from_recovery_phrase(secure(mnemonic)).error(), test::kInvalidEntropy);
  }
}

TEST(RecoveryPhrase, ZeroSeedIsTwentyThreeAbandonsAndTheChecksumWord) {
  // A default-constructed seed is all zero, as the round trip below confirms.
  const WalletSeed zero;
  const auto phrase = recovery_phrase_from_seed(zero);
  ASSERT_TRUE(phrase.has_value());
  EXPECT_EQ(plain(*phrase), test::kZeroSeedPhrase);

  const auto seed = seed_from_recovery_phrase(secure(test::kZeroSeedPhrase));
  ASSERT_TRUE(seed.has_value());
  EXPECT_TRUE(std::ranges::all_of(seed->bytes(), [](std::uint8_t byte) { return byte == 0; }));
}

TEST(RecoveryPhrase, SeedsRoundTripThroughTheirCanonicalPhrase) {
  // A fixed seed makes the 64 random seeds the same on every run.
  std::mt19937 generator(0x7e55a1);
  for (int round = 0; round < 64; ++round) {
    std::vector<std::uint8_t> bytes(32);
    // Only the low 8 bits of each 32-bit draw are kept.
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
    const auto phrase = recovery_phrase_from_seed(seed_of(bytes));
    ASSERT_TRUE(phrase.has_value());
    EXPECT_EQ(test::split_spaces(plain(*phrase)).size(), 24u);

    const auto canonical = canonical_recovery_phrase(*phrase);
    ASSERT_TRUE(canonical.has_value());
    // Canonicalising an already canonical phrase must give it back unchanged, byte for byte.
    EXPECT_EQ(*canonical, *phrase);

    // A copy is passed because seed_from_recovery_phrase takes over and wipes the string it is
    // given.
    const auto seed = seed_from_recovery_phrase(SecureString(*phrase));
    ASSERT_TRUE(seed.has_value());
    EXPECT_EQ(test::to_hex(seed->bytes()), test::to_hex(bytes));
  }
}

TEST(RenderRecoveryPhrase, WordsInOrderInAnExactlySizedBuffer) {
  RecoveryWordIndices words;
  words.set(0, 2047);
  words.set(1, 1);
  words.set(23, 2048);  // keeps the low 11 bits: index 0
  const auto text = render_recovery_phrase(words);
  ASSERT_TRUE(text.has_value());
  std::vector<std::string> expected(24, "abandon");
  // Index 2047 is the last word of the list and index 1 the second.
  expected[0] = "zoo";
  expected[1] = "ability";
  EXPECT_EQ(plain(*text), test::join(expected, " "));
  // As with canonical text, the rendered phrase must fill its buffer exactly.
  EXPECT_EQ(text->capacity(), text->size());
}

TEST(RenderRecoveryPhrase, MovedFromIndicesAreZeroed) {
  RecoveryWordIndices words;
  for (std::size_t i = 0; i < 24; ++i) words.set(i, static_cast<std::uint16_t>(100 + i));
  const RecoveryWordIndices taken(std::move(words));
  EXPECT_EQ(taken.at(23), 123);
  // Every index of the moved-from object must read 0.
  for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(words.at(i), 0) << i;  // NOLINT(bugprone-use-after-move)
}

// The phrase handed to seed_from_recovery_phrase is left empty, and a short
// one (held inside the string object itself) is zeroed in place.
TEST(SeedFromRecoveryPhrase, WipesThePhraseItTakesOver) {
  struct Case {
    std::string_view phrase;
    bool succeeds;
  };
  const Case cases[] = {
      {test::kZeroSeedPhrase, true},
      {test::kValid12, false},
      {"abandon", false},
      {"not UTF-8 \xFF", false},
  };
  for (const auto& [text, succeeds] : cases) {
    SCOPED_TRACE(text);
    SecureString phrase = secure(text);
    // A capacity below 16 is taken as the short-string case, whose bytes stay inside the object
    // and can still be inspected after the move.
    const bool inline_text = phrase.capacity() < 16;
    EXPECT_EQ(seed_from_recovery_phrase(std::move(phrase)).has_value(), succeeds);
    EXPECT_TRUE(phrase.empty());  // NOLINT(bugprone-use-after-move): taken over, wiped in place
    if (inline_text) {
      // Checks the whole capacity, not just the now-empty size, so no remnant of the text survives
      // in the inline buffer.
      EXPECT_TRUE(std::all_of(phrase.data(), phrase.data() + phrase.capacity(), [](char c) { return c == 0; }));
    }
  }
}

TEST(RecoveryPhraseError, DeclarationOrderIsFixed) {
  // These values are pinned because PrintTo in the helpers header indexes its name table by them.
  EXPECT_EQ(static_cast<int>(Kind::InvalidEntropy), 0);
  EXPECT_EQ(static_cast<int>(Kind::InvalidPhrase), 1);
  EXPECT_EQ(static_cast<int>(Kind::WrongWordCount), 2);
  EXPECT_EQ(static_cast<int>(Kind::TooLong), 3);
  // wrong_word_count(n) records 24 as the expected count and n as the count found.
  EXPECT_EQ(RecoveryPhraseError::wrong_word_count(12), (RecoveryPhraseError{Kind::WrongWordCount, 24, 12}));
}

}  // namespace
}  // namespace tessal
