/*
 * Turns a BackupError into a readable message, one fixed line per kind. Seed and note-store errors
 * embed their own rendered detail, and the version error includes the rejected version number.
 */
#include "tessal/core/backup_error.hpp"

namespace tessal {

std::string render(const BackupError& error) {
  using Kind = BackupError::Kind;
  switch (error.kind) {
    case Kind::Seed: return "backup seed is invalid: " + render_portable(error.seed);
    case Kind::NoteStore: return "backup note store is invalid: " + render(error.note_store);
    case Kind::InvalidLength: return "backup bundle has an invalid length";
    case Kind::InvalidMagic: return "invalid Tessal backup bundle magic";
    case Kind::UnsupportedVersion: return "unsupported Tessal backup bundle version " + std::to_string(error.version);
    case Kind::TooLarge: return "backup bundle exceeds the size limit";
    case Kind::LengthOverflow: return "backup bundle length overflow";
    case Kind::AllocationFailed: return "cannot allocate backup bundle buffer";
    case Kind::MacUnavailable: return "backup authentication is unavailable";
    case Kind::AuthenticationFailed: return "backup bundle authentication failed";
  }
  // Reached only for a kind value outside the listed enumerators, and yields an empty string.
  return {};
}

}  // namespace tessal
