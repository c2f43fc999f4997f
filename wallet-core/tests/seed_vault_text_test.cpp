/*
 * Checks the two text renderings of seed vault errors against a table of expected strings, one row
 * per error kind. A row's vault text is null when the vault rendering must equal the portable one.
 * The first test walks the table in order and requires each row's kind to equal its index, so rows
 * must follow enum declaration order. The second test checks that boundary numbers print as plain
 * decimal digits.
 */
#include <gtest/gtest.h>

#include <string>

#include "tessal/core/seed_vault.hpp"

namespace tessal {
namespace {

using Kind = SeedVaultError::Kind;

struct TextCase {
  SeedVaultError error;
  // Expected render_portable output, with any carried numbers already filled in.
  const char* portable;
  // Null means render_vault must produce the same text as portable.
  const char* vault;
};

// Every variant, in declaration order, with the numbers it carries.
const TextCase kTexts[] = {
    {{Kind::EmptyPassword}, "wallet password must not be empty", nullptr},
    {{Kind::PasswordTooShort, 11, 12}, "new wallet password is 11 bytes; minimum is 12", nullptr},
    {{Kind::PasswordTooLong, 1025, 1024}, "wallet password is 1025 bytes; maximum is 1024", nullptr},
    {{Kind::RandomUnavailable}, "operating-system random source is unavailable", nullptr},
    {{Kind::AllocationFailed}, "cannot allocate wallet seed encryption buffer", "cannot allocate wallet encryption buffer"},
    {{Kind::InvalidLength, 83, 82}, "encrypted wallet seed must be 82 bytes, got 83", nullptr},
    {{Kind::InvalidMagic}, "invalid encrypted wallet seed magic", nullptr},
    {{Kind::UnsupportedVersion, 512}, "unsupported encrypted wallet seed version 512", nullptr},
    {{Kind::InvalidNonce}, "invalid encrypted wallet seed nonce", nullptr},
    {{Kind::InvalidKdfParams}, "wallet key derivation parameters are invalid", nullptr},
    {{Kind::KdfFailed}, "wallet password key derivation failed", nullptr},
    {{Kind::AeadUnavailable}, "wallet authenticated encryption is unavailable", nullptr},
    {{Kind::EncryptionFailed}, "wallet seed encryption failed", nullptr},
    {{Kind::WrongPasswordOrCorrupt}, "wallet password is incorrect or file authentication failed", nullptr},
    {{Kind::InvalidPlaintextLength}, "decrypted wallet seed has an invalid length", nullptr},
    {{Kind::InvalidCiphertextLength}, "wallet encryption produced an invalid ciphertext length", nullptr},
};

TEST(SeedVaultText, EveryVariantInBothRenderings) {
  // Adding a row means changing this count too, or the build fails.
  static_assert(std::size(kTexts) == 16);
  for (std::size_t i = 0; i < std::size(kTexts); ++i) {
    const TextCase& c = kTexts[i];
    // Casting the kind to an index assumes enumerators number from zero without gaps; ASSERT stops
    // the loop so later rows are not checked against the wrong kind.
    ASSERT_EQ(static_cast<std::size_t>(c.error.kind), i) << "table out of declaration order";
    EXPECT_EQ(render_portable(c.error), c.portable) << i;
    // Only AllocationFailed differs here: its vault text drops the word "seed".
    EXPECT_EQ(render_vault(c.error), c.vault ? c.vault : c.portable) << i;
  }
}

// Zero, 65535 and 1000000 must appear in full, with no truncation or digit grouping.
TEST(SeedVaultText, NumbersArePrintedInFull) {
  EXPECT_EQ(render_portable({Kind::InvalidLength, 0, 82}), "encrypted wallet seed must be 82 bytes, got 0");
  EXPECT_EQ(render_portable({Kind::UnsupportedVersion, 65535}), "unsupported encrypted wallet seed version 65535");
  EXPECT_EQ(render_vault({Kind::PasswordTooLong, 1000000, 1024}), "wallet password is 1000000 bytes; maximum is 1024");
}

}  // namespace
}  // namespace tessal
