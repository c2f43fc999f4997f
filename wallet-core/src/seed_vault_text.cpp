// The two renderings of SeedVaultError. They differ only for AllocationFailed:
// the portable one is what wallet-file and backup errors show.
#include <string>

#include "tessal/core/seed_vault.hpp"

namespace tessal {
namespace {

// Picks the wording for the one kind whose text differs between the two renderings.
enum class Rendering { Portable, Vault };

// Maps each kind to a fixed message. Kinds that carry numbers insert error.value and, where there
// is a bound, error.limit. For example, PasswordTooShort with value 5 and limit 12 reads "new
// wallet password is 5 bytes; minimum is 12".
std::string render(const SeedVaultError& error, Rendering rendering) {
  using Kind = SeedVaultError::Kind;
  switch (error.kind) {
    case Kind::EmptyPassword:
      return "wallet password must not be empty";
    case Kind::PasswordTooShort:
      return "new wallet password is " + std::to_string(error.value) + " bytes; minimum is " +
             std::to_string(error.limit);
    case Kind::PasswordTooLong:
      return "wallet password is " + std::to_string(error.value) + " bytes; maximum is " + std::to_string(error.limit);
    case Kind::RandomUnavailable:
      return "operating-system random source is unavailable";
    case Kind::AllocationFailed:
      return rendering == Rendering::Portable ? "cannot allocate wallet seed encryption buffer"
                                              : "cannot allocate wallet encryption buffer";
    case Kind::InvalidLength:
      // The limit is printed first and then the value, so limit 100 and value 90 read "must be 100
      // bytes, got 90".
      return "encrypted wallet seed must be " + std::to_string(error.limit) + " bytes, got " +
             std::to_string(error.value);
    case Kind::InvalidMagic:
      return "invalid encrypted wallet seed magic";
    case Kind::UnsupportedVersion:
      // Only value is used here, because unseal passes the version read from the file and no
      // limit.
      return "unsupported encrypted wallet seed version " + std::to_string(error.value);
    case Kind::InvalidNonce:
      return "invalid encrypted wallet seed nonce";
    case Kind::InvalidKdfParams:
      return "wallet key derivation parameters are invalid";
    case Kind::KdfFailed:
      return "wallet password key derivation failed";
    case Kind::AeadUnavailable:
      return "wallet authenticated encryption is unavailable";
    case Kind::EncryptionFailed:
      return "wallet seed encryption failed";
    case Kind::WrongPasswordOrCorrupt:
      return "wallet password is incorrect or file authentication failed";
    case Kind::InvalidPlaintextLength:
      return "decrypted wallet seed has an invalid length";
    case Kind::InvalidCiphertextLength:
      return "wallet encryption produced an invalid ciphertext length";
  }
  // This is reached only for a kind value outside the listed enumerators, and such an error
  // renders as an empty string.
  return {};
}

}  // namespace

// The public entry points only choose the rendering; all of the message text lives in render.
std::string render_portable(const SeedVaultError& error) { return render(error, Rendering::Portable); }

std::string render_vault(const SeedVaultError& error) { return render(error, Rendering::Vault); }

}  // namespace tessal
