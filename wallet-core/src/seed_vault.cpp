// Sealing the wallet seed under a password: Argon2id turns the password and
// the file's salt into a 32-byte key, and AES-256-GCM encrypts the seed with
// the file's first 22 bytes (magic, version, salt) as associated data.
//
// References: RFC 9106 (Argon2id); NIST SP 800-38D (GCM).
#include "tessal/core/seed_vault.hpp"

#include <algorithm>
#include <array>
#include <new>

#include "seed_vault_probe.hpp"
#include "tessal/crypto/aes_gcm.hpp"
#include "tessal/crypto/argon2id.hpp"
#include "tessal/platform/os_random.hpp"

namespace tessal {
namespace {

using Kind = SeedVaultError::Kind;

// A sealed seed is laid out as the magic at 0, the big-endian version at 4 and the salt at 6. The
// nonce follows the 22-byte header, and after it comes the encrypted seed followed by its tag.
constexpr std::array<std::uint8_t, 4> kMagic{'T', 'S', 'L', 'W'};
constexpr std::uint16_t kVersion = 2;
constexpr std::size_t kVersionOffset = 4;
constexpr std::size_t kSaltOffset = 6;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHeaderBytes = kSaltOffset + kSaltBytes;  // the associated data
constexpr std::size_t kNonceOffset = kHeaderBytes;
constexpr std::size_t kBoxOffset = kNonceOffset + crypto::kAesGcmNonceBytes;
constexpr std::size_t kSeedBytes = WalletSeed::size_bytes;
constexpr std::size_t kBoxBytes = kSeedBytes + crypto::kAesGcmTagBytes;  // ciphertext and tag
// The layout must fill the sealed size exactly, because unseal reads each field at these fixed
// offsets.
static_assert(kBoxOffset + kBoxBytes == kSealedSeedBytes);

#if defined(TESSAL_FUZZ_CHEAP_KDF)
#if !defined(__clang__) || !__has_feature(address_sanitizer)
#error "the cheap password-key cost exists for sanitized fuzz builds only"
#endif
// Fuzz builds only: a tiny cost, so the fuzzer spends its time on the format.
constexpr crypto::Argon2idParameters kPasswordKeyCost{32, 1, 4, 1};
#else
// The cost is not stored in the file, and unseal always uses this same value, so it must match the
// cost used when sealing.
constexpr crypto::Argon2idParameters kPasswordKeyCost = crypto::kWalletArgon2idParameters;
#endif
static_assert(crypto::kWalletArgon2idKeyBytes == crypto::kAesGcmKeyBytes);

using PasswordKey = std::array<std::uint8_t, crypto::kAesGcmKeyBytes>;
using Header = std::array<std::uint8_t, kHeaderBytes>;

// This is a per-thread count of Argon2id attempts, read through seed_vault_probe. It is raised
// before each run, so failed runs count too.
thread_local std::uint64_t password_key_derivations = 0;

[[nodiscard]] SeedVaultError error(Kind kind, std::size_t value = 0, std::size_t limit = 0) noexcept {
  return SeedVaultError{kind, value, limit};
}

// The password tests shared by seal and unseal; only sealing has a minimum.
enum class PasswordUse { Seal, Unseal };

// This runs before any random bytes are drawn or any key is derived. It checks for an empty
// password first, then the maximum, then the minimum that applies only to sealing.
[[nodiscard]] Expected<void, SeedVaultError> check_password(ByteView password, PasswordUse use) noexcept {
  if (password.empty()) return fail(error(Kind::EmptyPassword));
  if (password.size() > kMaxPasswordBytes) return fail(error(Kind::PasswordTooLong, password.size(), kMaxPasswordBytes));
  if (use == PasswordUse::Seal && password.size() < kMinSealPasswordBytes) {
    return fail(error(Kind::PasswordTooShort, password.size(), kMinSealPasswordBytes));
  }
  return {};
}

// Exactly one Argon2id run with the file version's fixed cost. The library
// zeroes the key on failure; the caller's guard wipes it on every path.
[[nodiscard]] Expected<void, SeedVaultError> derive_password_key(ByteView password, ByteView salt,
                                                                 PasswordKey& key) noexcept {
  // The count goes up even when the derivation then fails.
  ++password_key_derivations;
  if (!crypto::argon2id_derive(kPasswordKeyCost, {password, salt}, key)) {
    // The key is wiped here as well, so a failed run leaves no partial key before the caller's
    // guard even runs.
    wipe_secret_32(key);
    return fail(error(Kind::KdfFailed));
  }
  return {};
}

// Reserves the working buffer at its final size before any secret enters it.
[[nodiscard]] bool reserve_working_buffer(SecureBytes& buffer) noexcept {
  try {
    // kBoxBytes holds the seed plus the tag, so appending the tag during encryption stays within
    // this one block.
    buffer.reserve(kBoxBytes);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  // A reservation smaller than requested also counts as a failure.
  return buffer.capacity() >= kBoxBytes;
}

}  // namespace

namespace seed_vault_probe {
std::uint64_t password_key_derivations_on_this_thread() noexcept { return password_key_derivations; }
}  // namespace seed_vault_probe

Expected<WalletSeed, SeedGenerationError> generate_wallet_seed() {
  // The random bytes pass through a local array that the guard wipes once the seed has been built
  // or the fill has failed.
  std::array<std::uint8_t, kSeedBytes> scratch{};
  WipeGuard wipe_scratch([&scratch] { wipe_secret_32(scratch); });
  if (!platform::fill_os_random(scratch)) return fail(SeedGenerationError::RandomUnavailable);
  return WalletSeed(std::span<const std::uint8_t, kSeedBytes>(scratch));
}

Expected<EncryptedWalletSeed, SeedVaultError> seal_wallet_seed(const WalletSeed& seed, ByteView password) {
  // The password is checked first, so a bad password costs neither random bytes nor an Argon2id
  // run.
  if (auto checked = check_password(password, PasswordUse::Seal); !checked) return fail(checked.error());

  std::array<std::uint8_t, kSaltBytes> salt{};
  std::array<std::uint8_t, crypto::kAesGcmNonceBytes> nonce{};
  // Each seal gets a fresh salt and nonce. The salt sits in the header, so it is also
  // authenticated as associated data.
  if (!platform::fill_os_random(salt)) return fail(error(Kind::RandomUnavailable));
  if (!platform::fill_os_random(nonce)) return fail(error(Kind::RandomUnavailable));

  Header header{};
  std::copy(kMagic.begin(), kMagic.end(), header.begin());
  store_be16(header.data() + kVersionOffset, kVersion);
  std::copy(salt.begin(), salt.end(), header.begin() + kSaltOffset);

  PasswordKey key{};
  WipeGuard wipe_key([&key] { wipe_secret_32(key); });
  if (auto derived = derive_password_key(password, salt, key); !derived) return fail(derived.error());

  auto cipher = crypto::Aes256Gcm::create(key);
  if (!cipher) return fail(error(Kind::EncryptionFailed));

  SecureBytes buffer;
  // wipe_buffer_capacity runs on every return and clears whichever plaintext seed or ciphertext is
  // left in the buffer.
  WipeGuard wipe_buffer([&buffer] { crypto::wipe_buffer_capacity(buffer); });
  if (!reserve_working_buffer(buffer)) return fail(error(Kind::AllocationFailed));
  buffer.assign(seed.bytes().begin(), seed.bytes().end());

  // This encrypts in place with the header as associated data, so altering the magic, version or
  // salt in the file makes decryption fail.
  if (!cipher->encrypt_appending_tag(nonce, header, buffer)) return fail(error(Kind::EncryptionFailed));
  // The result must be exactly the seed length plus the tag.
  if (buffer.size() != kBoxBytes) return fail(error(Kind::InvalidCiphertextLength));

  EncryptedWalletSeed sealed{};
  std::copy(header.begin(), header.end(), sealed.begin());
  std::copy(nonce.begin(), nonce.end(), sealed.begin() + kNonceOffset);
  std::copy(buffer.begin(), buffer.end(), sealed.begin() + kBoxOffset);
  return sealed;
}

Expected<WalletSeed, SeedVaultError> unseal_wallet_seed(ByteView sealed, ByteView password) {
  // Every format check comes before derive_password_key, so malformed input is rejected without
  // paying for Argon2id.
  if (auto checked = check_password(password, PasswordUse::Unseal); !checked) return fail(checked.error());
  if (sealed.size() != kSealedSeedBytes) return fail(error(Kind::InvalidLength, sealed.size(), kSealedSeedBytes));
  if (!std::equal(kMagic.begin(), kMagic.end(), sealed.begin())) return fail(error(Kind::InvalidMagic));
  if (const std::uint16_t version = load_be16(sealed.data() + kVersionOffset); version != kVersion) {
    return fail(error(Kind::UnsupportedVersion, version));
  }

  const ByteView header = sealed.first(kHeaderBytes);
  const ByteView salt = sealed.subspan(kSaltOffset, kSaltBytes);
  // Each field is a view into the caller's bytes; only the box is copied, into the buffer that
  // gets wiped.
  const crypto::AesGcmNonce nonce(sealed.data() + kNonceOffset, crypto::kAesGcmNonceBytes);
  const ByteView box = sealed.subspan(kBoxOffset, kBoxBytes);

  PasswordKey key{};
  WipeGuard wipe_key([&key] { wipe_secret_32(key); });
  if (auto derived = derive_password_key(password, salt, key); !derived) return fail(derived.error());

  // A wrong password and a damaged file are deliberately not told apart.
  auto cipher = crypto::Aes256Gcm::create(key);
  // A cipher that cannot be created is reported the same way as a failed tag check.
  if (!cipher) return fail(error(Kind::WrongPasswordOrCorrupt));

  SecureBytes buffer;
  WipeGuard wipe_buffer([&buffer] { crypto::wipe_buffer_capacity(buffer); });
  if (!reserve_working_buffer(buffer)) return fail(error(Kind::AllocationFailed));
  buffer.assign(box.begin(), box.end());

  // This authenticates the header and the box, then strips the tag and leaves only the seed in the
  // buffer.
  if (!cipher->decrypt_removing_tag(nonce, header, buffer)) return fail(error(Kind::WrongPasswordOrCorrupt));
  if (buffer.size() != kSeedBytes) return fail(error(Kind::InvalidPlaintextLength));
  return WalletSeed(std::span<const std::uint8_t, kSeedBytes>(buffer.data(), kSeedBytes));
}

}  // namespace tessal
