// The one error of short addresses and address records.
#pragma once

#include <cstdint>

namespace tessal {

// Told apart by kind and payload; it carries no text of its own.
struct AddressError {
  // Declaration order is part of the contract.
  enum class Kind : std::uint8_t {
    InvalidLength,      // expected, actual: a decoded payload or a record of the wrong size
    ChecksumMismatch,
    InvalidPrefix,
    InvalidTextLength,  // expected (80), actual: a short-address text of the wrong size
    InvalidEncoding,
    InvalidMagic,
    UnsupportedVersion,  // actual = the version found
    WrongNetwork,
    AddressMismatch,
    SequenceNotNewer,
    Expired,
    ExpiryTooFar,
    InvalidSignature,
    AllocationFailed,
    HashUnavailable,  // a domain hash could not be computed (libcrypto failed)
  };

  Kind kind{};
  std::uint64_t expected = 0;
  std::uint64_t actual = 0;

  [[nodiscard]] static constexpr AddressError of(Kind kind) noexcept { return {kind, 0, 0}; }
  [[nodiscard]] static constexpr AddressError invalid_length(std::uint64_t expected, std::uint64_t actual) noexcept {
    return {Kind::InvalidLength, expected, actual};
  }
  [[nodiscard]] static constexpr AddressError invalid_text_length(std::uint64_t expected,
                                                                  std::uint64_t actual) noexcept {
    return {Kind::InvalidTextLength, expected, actual};
  }
  [[nodiscard]] static constexpr AddressError unsupported_version(std::uint16_t version) noexcept {
    return {Kind::UnsupportedVersion, 0, version};
  }

  friend bool operator==(const AddressError&, const AddressError&) = default;
};

}  // namespace tessal
