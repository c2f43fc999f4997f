// Errors of reading and sealing the encrypted note store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tessal/core/note_opening.hpp"

namespace tessal {

struct NoteStoreError {
  // Declaration order is part of the contract.
  enum class Kind : std::uint8_t {
    RandomnessUnavailable,
    KeyDerivationFailed,
    AeadUnavailable,  // never raised by the wallet core
    AllocationFailed,
    EncryptionFailed,
    AuthenticationFailed,  // a wrong seed and a tampered file alike
    WrongNetwork,
    CommitmentMismatch,
    RecordLength,        // value = actual, limit = expected; never raised
    InvalidRecord,       // the file magic is wrong
    UnsupportedVersion,  // value = the version read
    EncodingInvalid,
    LeafPositionInvalid,
    OpeningInvalid,  // opening = the note-opening error
    TooManyRecords,  // value = count, limit = 65,536
    StoreTooLarge,   // value = length, limit = 14,352,518
    StoreLengthInvalid,
    RecordCountInvalid,
    PaddingInvalid,
    DuplicateOutput,
    HashUnavailable,  // the commitment of a record could not be computed (libcrypto failed)
  };

  Kind kind{};
  std::size_t value = 0;
  std::size_t limit = 0;
  NoteOpeningError opening{};

  [[nodiscard]] static NoteStoreError of(Kind kind) noexcept { return {kind, 0, 0, {}}; }
  [[nodiscard]] static NoteStoreError unsupported_version(std::uint16_t found) noexcept {
    return {Kind::UnsupportedVersion, found, 0, {}};
  }
  [[nodiscard]] static NoteStoreError opening_invalid(const NoteOpeningError& error) noexcept {
    return {Kind::OpeningInvalid, 0, 0, error};
  }
  [[nodiscard]] static NoteStoreError too_many_records(std::size_t count) noexcept;
  [[nodiscard]] static NoteStoreError store_too_large(std::size_t length) noexcept;

  friend bool operator==(const NoteStoreError&, const NoteStoreError&) = default;
};

// The error's English text (an opening error's text embedded for OpeningInvalid).
[[nodiscard]] std::string render(const NoteStoreError& error);

}  // namespace tessal
