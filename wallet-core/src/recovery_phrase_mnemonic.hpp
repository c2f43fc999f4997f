// English BIP-39 mnemonics: words <-> entropy with its SHA-256 checksum.
// A mnemonic of n words (12, 15, 18, 21 or 24) carries 11n bits: 32n/3 bits
// of entropy followed by the first n/3 bits of SHA-256(entropy).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "tessal/core/expected.hpp"
#include "tessal/core/recovery_phrase.hpp"
#include "tessal/core/secure_memory.hpp"

namespace tessal::recovery_phrase_internal {

inline constexpr std::size_t kMaxEntropyBytes = 32;

// A parsed mnemonic; wiped when released.
struct ParsedMnemonic {
  RecoveryWordIndices words;      // the first `word_count` are used
  std::size_t word_count = 0;
  SecretArray<kMaxEntropyBytes> entropy;  // the first `entropy_size` bytes are used
  std::size_t entropy_size = 0;
};

// Normalises `text` with NFKD and parses it: words split on runs of Unicode
// white space, a BIP-39 word count, every word in the English list, and the
// checksum. Any failure gives InvalidPhrase.
[[nodiscard]] Expected<ParsedMnemonic, RecoveryPhraseError> parse_english_mnemonic(std::string_view text);

// The 24 word indices encoding 32 bytes of entropy and its 8 checksum bits.
// InvalidEntropy if the checksum cannot be computed.
[[nodiscard]] Expected<RecoveryWordIndices, RecoveryPhraseError> word_indices_from_entropy(
    std::span<const std::uint8_t, kMaxEntropyBytes> entropy);

}  // namespace tessal::recovery_phrase_internal
