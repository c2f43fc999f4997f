/*
 * Encodes, decodes and wipes the secret opening of a private note: an amount, a blinding factor
 * and a spend secret. The wire form is the four magic bytes, a big-endian 16-bit version at byte
 * 4, a big-endian 128-bit amount at byte 6, then the 32-byte blinding factor at 22 and the spend
 * secret at 54. serialize_note_opening writes this form unchecked, and parse_note_opening enforces
 * length, magic, version, amount range and nonzero secrets. NoteOpening wipes its fields when
 * destroyed and when moved from.
 */
#include "tessal/core/note_opening.hpp"

#include <algorithm>

namespace tessal {
namespace {

constexpr std::array<std::uint8_t, 4> kOpeningMagic{'T', 'S', 'L', 'O'};
constexpr std::size_t kAmountOffset = 6;
constexpr std::size_t kBlindingOffset = 22;
constexpr std::size_t kSpendSecretOffset = 54;

// ORs every byte together instead of returning at the first nonzero one, so all 32 bytes are
// always read.
[[nodiscard]] bool all_zero(std::span<const std::uint8_t, 32> bytes) noexcept {
  std::uint8_t combined = 0;
  for (std::uint8_t byte : bytes) combined = static_cast<std::uint8_t>(combined | byte);
  return combined == 0;
}

}  // namespace

std::string render(const NoteOpeningError& error) {
  using Kind = NoteOpeningError::Kind;
  switch (error.kind) {
    case Kind::RandomnessUnavailable:
      return "operating-system randomness is unavailable";
    case Kind::AmountOutOfRange:
      return "private note amount must be within the TSL supply limit";
    case Kind::InvalidLength:
      return "private note opening must be " + std::to_string(error.expected_length) + " bytes, got " +
             std::to_string(error.actual_length);
    case Kind::InvalidMagic:
      return "invalid private note opening magic";
    case Kind::UnsupportedVersion:
      return "unsupported private note opening version " + std::to_string(error.version);
    case Kind::EncodingInvalid:
      return "invalid private note opening encoding";
    case Kind::ZeroBlinding:
      return "private note blinding factor is zero";
    case Kind::ZeroSpendSecret:
      return "private note spend secret is zero";
  }
  // Reached only for a kind value outside the enumerators handled above.
  return "invalid private note opening encoding";
}

NoteOpening::~NoteOpening() { wipe_opening_secrets(*this); }

// Copies the fields, then wipes the source, so only the new object holds the secrets.
NoteOpening::NoteOpening(NoteOpening&& other) noexcept
    : amount(other.amount), blinding_factor(other.blinding_factor), spend_secret(other.spend_secret) {
  wipe_opening_secrets(other);
}

NoteOpening& NoteOpening::operator=(NoteOpening&& other) noexcept {
  // The self-check matters: moving an object onto itself would otherwise wipe the very secrets it
  // just kept.
  if (this != &other) {
    amount = other.amount;
    blinding_factor = other.blinding_factor;
    spend_secret = other.spend_secret;
    wipe_opening_secrets(other);
  }
  return *this;
}

NoteOpening NoteOpening::clone() const noexcept {
  NoteOpening copy;
  copy.amount = amount;
  copy.blinding_factor = blinding_factor;
  copy.spend_secret = spend_secret;
  return copy;
}

Expected<NoteOpening, NoteOpeningError> parse_note_opening(ByteView bytes) {
  using Kind = NoteOpeningError::Kind;
  // The exact-length check comes first, so every fixed offset read below lies inside the input.
  if (bytes.size() != kNoteOpeningBytes) return fail(NoteOpeningError::invalid_length(bytes.size()));
  if (!std::equal(kOpeningMagic.begin(), kOpeningMagic.end(), bytes.begin())) {
    return fail(NoteOpeningError::of(Kind::InvalidMagic));
  }
  const std::uint16_t version = load_be16(bytes.data() + 4);
  if (version != kNoteOpeningVersion) return fail(NoteOpeningError::unsupported_version(version));

  // The local copy wipes itself on every return below.
  NoteOpening opening;
  opening.amount = load_be128(bytes.data() + kAmountOffset);
  // A zero amount fails as well as one above kMaxNoteAmount, so an accepted amount lies in
  // 1..kMaxNoteAmount.
  if (opening.amount < 1 || opening.amount > kMaxNoteAmount) return fail(NoteOpeningError::of(Kind::AmountOutOfRange));
  std::copy_n(bytes.begin() + kBlindingOffset, 32, opening.blinding_factor.begin());
  std::copy_n(bytes.begin() + kSpendSecretOffset, 32, opening.spend_secret.begin());
  if (all_zero(opening.blinding_factor)) {
    wipe_opening_secrets(opening);
    return fail(NoteOpeningError::of(Kind::ZeroBlinding));
  }
  if (all_zero(opening.spend_secret)) {
    wipe_opening_secrets(opening);
    return fail(NoteOpeningError::of(Kind::ZeroSpendSecret));
  }
  return opening;
}

// Writes the fields as given, with no range or zero check; a bad amount or an all-zero secret
// surfaces only when the bytes are parsed.
SerializedNoteOpening serialize_note_opening(uint128 amount, std::span<const std::uint8_t, 32> blinding_factor,
                                             std::span<const std::uint8_t, 32> spend_secret) noexcept {
  SerializedNoteOpening serialized;
  std::uint8_t* out = serialized.data();
  std::copy(kOpeningMagic.begin(), kOpeningMagic.end(), out);
  store_be16(out + 4, kNoteOpeningVersion);
  store_be128(out + kAmountOffset, amount);
  std::copy(blinding_factor.begin(), blinding_factor.end(), out + kBlindingOffset);
  std::copy(spend_secret.begin(), spend_secret.end(), out + kSpendSecretOffset);
  return serialized;
}

// Wipes the amount as well as both 32-byte secrets.
void wipe_opening_secrets(NoteOpening& opening) noexcept {
  secure_wipe(&opening.amount, sizeof opening.amount);
  secure_wipe(opening.blinding_factor);
  secure_wipe(opening.spend_secret);
}

void wipe_serialized_opening(std::span<std::uint8_t, kNoteOpeningBytes> serialized) noexcept {
  secure_wipe(serialized);
}

}  // namespace tessal
