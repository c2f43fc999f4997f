// Errors of creating and opening a backup bundle.
#pragma once

#include <cstdint>
#include <string>

#include "tessal/core/note_store_error.hpp"
#include "tessal/core/seed_vault.hpp"

namespace tessal {

struct BackupError {
  // Declaration order is part of the contract.
  enum class Kind : std::uint8_t {
    Seed,                // seed = the seed vault's error
    NoteStore,           // note_store = the note store's error
    InvalidLength,
    InvalidMagic,
    UnsupportedVersion,  // version = the version read
    TooLarge,
    LengthOverflow,
    AllocationFailed,
    MacUnavailable,
    AuthenticationFailed,
  };

  Kind kind{};
  SeedVaultError seed{};
  NoteStoreError note_store{};
  std::uint16_t version = 0;

  [[nodiscard]] static BackupError of(Kind kind) noexcept { return BackupError{kind, {}, {}, 0}; }
  [[nodiscard]] static BackupError of_seed(const SeedVaultError& error) noexcept {
    return BackupError{Kind::Seed, error, {}, 0};
  }
  [[nodiscard]] static BackupError of_note_store(const NoteStoreError& error) noexcept {
    return BackupError{Kind::NoteStore, {}, error, 0};
  }
  [[nodiscard]] static BackupError unsupported_version(std::uint16_t found) noexcept {
    return BackupError{Kind::UnsupportedVersion, {}, {}, found};
  }

  friend bool operator==(const BackupError&, const BackupError&) = default;
};

// The error's English text; a seed error is embedded in its portable rendering.
[[nodiscard]] std::string render(const BackupError& error);

}  // namespace tessal
