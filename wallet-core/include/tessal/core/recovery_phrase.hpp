// The recovery phrase: the wallet seed written as 24 words of the English
// BIP-39 list, and typed back to restore it.
//
// The 32 seed bytes are the BIP-39 entropy itself (256 bits + 8 checksum bits
// from SHA-256 = 24 words of 11 bits). The PBKDF2 "seed" of BIP-39 and its
// passphrase play no part. A canonical phrase is the 24 lower-case words with
// one U+0020 between them and nothing before or after.
//
// Every phrase text, word index and entropy byte is wiped before its memory is
// released, on failure paths too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tessal/core/expected.hpp"
#include "tessal/core/secure_memory.hpp"
#include "tessal/core/seed_vault.hpp"

namespace tessal {

inline constexpr std::size_t kRecoveryPhraseWords = 24;
inline constexpr std::size_t kRecoveryWordListSize = 2048;
// Longest typed phrase accepted by canonical_recovery_phrase, in bytes.
inline constexpr std::size_t kMaxTypedRecoveryPhraseBytes = 1024;

struct RecoveryPhraseError {
  // Declaration order is part of the contract.
  enum class Kind : std::uint8_t {
    InvalidEntropy,   // the entropy is not 32 bytes
    InvalidPhrase,    // empty, over 1024 bytes, or not a valid English BIP-39 phrase
    WrongWordCount,   // a valid phrase of `found` words where `expected` (24) are needed
    TooLong,          // the phrase text cannot be built (length overflow or allocation)
  };

  Kind kind{};
  std::size_t expected = 0;  // WrongWordCount only
  std::size_t found = 0;     // WrongWordCount only

  [[nodiscard]] static constexpr RecoveryPhraseError of(Kind kind) noexcept { return {kind, 0, 0}; }
  [[nodiscard]] static constexpr RecoveryPhraseError wrong_word_count(std::size_t found) noexcept {
    return {Kind::WrongWordCount, kRecoveryPhraseWords, found};
  }

  friend bool operator==(const RecoveryPhraseError&, const RecoveryPhraseError&) = default;
};

// The word-index form of a 24-word phrase: one 11-bit index into the English
// list per word, held as 16-bit numbers and overwritten with zeros when
// released. Every stored value names a word (indices keep their low 11 bits).
class RecoveryWordIndices {
 public:
  RecoveryWordIndices() noexcept = default;
  ~RecoveryWordIndices() { wipe(); }

  RecoveryWordIndices(const RecoveryWordIndices&) = delete;
  RecoveryWordIndices& operator=(const RecoveryWordIndices&) = delete;
  RecoveryWordIndices(RecoveryWordIndices&& other) noexcept : indices_(other.indices_) { other.wipe(); }
  RecoveryWordIndices& operator=(RecoveryWordIndices&& other) noexcept {
    if (this != &other) {
      indices_ = other.indices_;
      other.wipe();
    }
    return *this;
  }

  [[nodiscard]] std::uint16_t at(std::size_t position) const noexcept { return indices_[position]; }
  void set(std::size_t position, std::uint16_t index) noexcept {
    indices_[position] = static_cast<std::uint16_t>(index & (kRecoveryWordListSize - 1));
  }
  void wipe() noexcept { secure_wipe(indices_.data(), sizeof(indices_)); }

 private:
  std::array<std::uint16_t, kRecoveryPhraseWords> indices_{};
};

// The canonical phrase of `seed`. The caller owns the text and wipes it on release.
// InvalidEntropy cannot occur: the seed is always 32 bytes.
[[nodiscard]] Expected<SecureString, RecoveryPhraseError> recovery_phrase_from_seed(const WalletSeed& seed);

// The seed a phrase encodes. Takes the phrase over: it is wiped over its whole
// capacity and left empty on every path. Expects a canonical phrase; any valid
// English BIP-39 phrase parses, and one that does not hold 32 bytes of entropy
// gives InvalidEntropy.
[[nodiscard]] Expected<WalletSeed, RecoveryPhraseError> seed_from_recovery_phrase(SecureString&& phrase);

// Checks a typed phrase before a restore and returns its canonical form.
// In order: 1..1024 bytes (else InvalidPhrase); NFKD, words split on runs of
// Unicode white space, a valid English BIP-39 mnemonic (else InvalidPhrase);
// 24 words (else WrongWordCount{24, count}).
[[nodiscard]] Expected<SecureString, RecoveryPhraseError> canonical_recovery_phrase(std::string_view typed);

// The words in order with one space between them, in one buffer of exactly
// the text's length that is never reallocated; TooLong if it cannot be built.
[[nodiscard]] Expected<SecureString, RecoveryPhraseError> render_recovery_phrase(const RecoveryWordIndices& words);

}  // namespace tessal
