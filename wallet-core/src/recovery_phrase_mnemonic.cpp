/*
 * Converts between BIP-39 word indices and entropy. Parsing normalises the text, looks up each
 * word, and packs the 11-bit indices into a bit buffer. It then splits off the entropy and checks
 * the trailing bits against the start of the entropy's SHA-256. Encoding packs 32 entropy bytes
 * and one digest byte and cuts them into 24 indices. put_word and take_word use the same
 * most-significant-first bit order, so the two directions agree.
 */
#include "recovery_phrase_mnemonic.hpp"

#include <openssl/evp.h>

#include "recovery_phrase_text.hpp"
#include "recovery_phrase_word_list.hpp"

namespace tessal::recovery_phrase_internal {
namespace {

constexpr std::size_t kBitsPerWord = 11;
// 24 words of 11 bits: 32 entropy bytes and one checksum byte.
constexpr std::size_t kMaxPackedBytes = kRecoveryPhraseWords * kBitsPerWord / 8;
// 24 × 11 = 264 bits fills exactly 33 bytes, so the last word ends at the buffer's end.
static_assert(kMaxPackedBytes == kMaxEntropyBytes + 1);

using PackedBits = SecretArray<kMaxPackedBytes>;

// This accepts exactly 12, 15, 18, 21 and 24.
[[nodiscard]] bool is_bip39_word_count(std::size_t count) noexcept {
  return count >= 12 && count <= kRecoveryPhraseWords && count % 3 == 0;
}

// SHA-256 of `data` into `digest`; false if the digest is unavailable.
[[nodiscard]] bool sha256(std::span<const std::uint8_t> data, SecretArray<32>& digest) noexcept {
  unsigned int size = 0;
  // This succeeds only when OpenSSL reports success and wrote a full 32-byte digest.
  return EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_sha256(), nullptr) == 1 && size == 32;
}

// Writes the 11 bits of `index` most significant first at bit `offset` of `bits`.
void put_word(PackedBits& bits, std::size_t offset, std::uint16_t index) noexcept {
  // Bits are ORed in, so the target bits must start clear. For example, index 5 at offset 11 sets
  // bits 19 and 21, which gives byte 2 the value 0x14.
  for (std::size_t bit = 0; bit < kBitsPerWord; ++bit, ++offset) {
    const auto value = static_cast<unsigned>((index >> (kBitsPerWord - 1 - bit)) & 1u);
    bits.data()[offset / 8] = static_cast<std::uint8_t>(bits.data()[offset / 8] | (value << (7 - offset % 8)));
  }
}

// Reads 11 bits most significant first from bit `offset` of `bits`.
[[nodiscard]] std::uint16_t take_word(const PackedBits& bits, std::size_t offset) noexcept {
  unsigned index = 0;
  for (std::size_t bit = 0; bit < kBitsPerWord; ++bit, ++offset) {
    index = (index << 1) | ((bits.data()[offset / 8] >> (7 - offset % 8)) & 1u);
  }
  return static_cast<std::uint16_t>(index);
}

}  // namespace

Expected<ParsedMnemonic, RecoveryPhraseError> parse_english_mnemonic(std::string_view text) {
  const auto invalid = RecoveryPhraseError::of(RecoveryPhraseError::Kind::InvalidPhrase);
  auto code_points = nfkd_code_points(text);
  if (!code_points) return fail(code_points.error());

  ParsedMnemonic parsed;
  WordCursor cursor(*code_points);
  for (auto word = cursor.next(); !word.empty(); word = cursor.next()) {
    // A 25th word fails here, before its lookup, so word_count never indexes past the array.
    if (parsed.word_count == kRecoveryPhraseWords) return fail(invalid);
    const auto index = find_english_word(word);
    if (!index) return fail(invalid);
    parsed.words.set(parsed.word_count++, *index);
  }
  if (!is_bip39_word_count(parsed.word_count)) return fail(invalid);

  PackedBits bits;
  for (std::size_t i = 0; i < parsed.word_count; ++i) put_word(bits, i * kBitsPerWord, parsed.words.at(i));

  // There is one checksum bit per 3 words. 12 words give 132 bits, 4 checksum bits and 16 entropy
  // bytes; 24 words give 8 checksum bits and 32 bytes.
  const std::size_t checksum_bits = parsed.word_count / 3;
  parsed.entropy_size = (parsed.word_count * kBitsPerWord - checksum_bits) / 8;
  for (std::size_t i = 0; i < parsed.entropy_size; ++i) parsed.entropy.data()[i] = bits.data()[i];

  SecretArray<32> digest;
  if (!sha256(std::span(parsed.entropy.data(), parsed.entropy_size), digest)) return fail(invalid);
  // The mask keeps the top checksum_bits of a byte: 4 gives 0xF0 and 8 gives 0xFF.
  const auto checksum_mask = static_cast<std::uint8_t>(0xFF00u >> checksum_bits);
  // The checksum bits start right after the entropy, at the top of byte entropy_size.
  if (((bits.data()[parsed.entropy_size] ^ digest.data()[0]) & checksum_mask) != 0) return fail(invalid);
  return parsed;
}

Expected<RecoveryWordIndices, RecoveryPhraseError> word_indices_from_entropy(
    std::span<const std::uint8_t, kMaxEntropyBytes> entropy) {
  SecretArray<32> digest;
  if (!sha256(entropy, digest)) return fail(RecoveryPhraseError::of(RecoveryPhraseError::Kind::InvalidEntropy));

  PackedBits bits;
  for (std::size_t i = 0; i < kMaxEntropyBytes; ++i) bits.data()[i] = entropy[i];
  // With 32 entropy bytes the checksum is 8 bits, which is the whole first digest byte.
  bits.data()[kMaxEntropyBytes] = digest.data()[0];

  RecoveryWordIndices words;
  for (std::size_t i = 0; i < kRecoveryPhraseWords; ++i) words.set(i, take_word(bits, i * kBitsPerWord));
  return words;
}

}  // namespace tessal::recovery_phrase_internal
