/*
 * Builds and opens a password-protected backup laid out as a header, the password-sealed seed, the
 * note store, and an HMAC-SHA384 tag over everything before it, keyed from the seed itself.
 * create_backup_bundle checks the password and the note store, seals the seed, writes the layout
 * and appends the tag. open_backup_bundle checks the size, magic, version and lengths, unseals the
 * seed, and recomputes and compares the tag. Only then does it check the note store against that
 * seed and network.
 */
#include "tessal/core/backup_bundle.hpp"

#include <algorithm>
#include <limits>
#include <new>

#include "tessal/core/constant_time.hpp"
#include "tessal/crypto/hmac.hpp"

namespace tessal {
namespace {

// Payload offsets: the sealed seed directly follows the header, and the note store follows the
// sealed seed.
constexpr std::size_t kSealedSeedOffset = kBackupBundleHeaderBytes;
constexpr std::size_t kNoteStoreOffset = kSealedSeedOffset + kSealedSeedBytes;

BackupError seed_error(SeedVaultError::Kind kind, std::size_t value = 0, std::size_t limit = 0) {
  return BackupError::of_seed(SeedVaultError{kind, value, limit});
}

// The tag of `authenticated` (everything before the tag) under the seed's MAC key.
Expected<crypto::HmacSha384Tag, BackupError> bundle_tag(const WalletSeed& seed, ByteView authenticated) {
  auto key = derive_backup_mac_key(seed);
  if (!key) return fail(key.error());
  auto tag = crypto::hmac_sha384(key->bytes(), authenticated);
  // The key is wiped before the MAC result is examined, so it is cleared whether the MAC succeeded
  // or not.
  wipe_backup_mac_key(*key);
  if (!tag) return fail(BackupError::of(BackupError::Kind::MacUnavailable));
  return *tag;
}

}  // namespace

// This is only a probe: it checks the magic and the big-endian version at byte 4, not the lengths
// or the tag.
bool is_backup_bundle(ByteView bytes) noexcept {
  return bytes.size() >= 6 && std::equal(kBackupBundleMagic.begin(), kBackupBundleMagic.end(), bytes.begin()) &&
         load_be16(bytes.data() + 4) == kBackupBundleVersion;
}

Expected<std::vector<std::uint8_t>, BackupError> create_backup_bundle(const WalletSeed& seed, ByteView password,
                                                                      const NetworkProfileId& network,
                                                                      ByteView note_store) {
  using Kind = SeedVaultError::Kind;
  if (password.empty()) return fail(seed_error(Kind::EmptyPassword));
  if (password.size() > kMaxPasswordBytes) {
    return fail(seed_error(Kind::PasswordTooLong, password.size(), kMaxPasswordBytes));
  }
  if (password.size() < kMinSealPasswordBytes) {
    return fail(seed_error(Kind::PasswordTooShort, password.size(), kMinSealPasswordBytes));
  }
  // Creation refuses a note store that does not open under this seed and network.
  if (auto checked = check_bundled_note_store(seed, network, note_store); !checked) {
    return fail(BackupError::of_note_store(checked.error()));
  }
  auto sealed = seal_wallet_seed(seed, password);
  if (!sealed) return fail(BackupError::of_seed(sealed.error()));

  // Both lengths go into 32-bit header fields, so this check keeps the casts below from truncating
  // them.
  constexpr std::size_t kFieldMax = std::numeric_limits<std::uint32_t>::max();
  if (sealed->size() > kFieldMax || note_store.size() > kFieldMax) {
    return fail(BackupError::of(BackupError::Kind::LengthOverflow));
  }
  if (note_store.size() > kBackupBundleMaxNoteStoreBytes) return fail(BackupError::of(BackupError::Kind::TooLarge));

  std::vector<std::uint8_t> bundle;
  try {
    bundle.reserve(kBackupBundleOverheadBytes + note_store.size());
  } catch (const std::bad_alloc&) {
    return fail(BackupError::of(BackupError::Kind::AllocationFailed));
  }
  // Header: the magic, a 16-bit version at byte 4, a 32-bit sealed-seed length at byte 6 and a
  // 32-bit note-store length at byte 10, all big-endian.
  std::array<std::uint8_t, kBackupBundleHeaderBytes> header{};
  std::copy(kBackupBundleMagic.begin(), kBackupBundleMagic.end(), header.begin());
  store_be16(header.data() + 4, kBackupBundleVersion);
  store_be32(header.data() + 6, static_cast<std::uint32_t>(sealed->size()));
  store_be32(header.data() + 10, static_cast<std::uint32_t>(note_store.size()));
  bundle.insert(bundle.end(), header.begin(), header.end());
  bundle.insert(bundle.end(), sealed->begin(), sealed->end());
  bundle.insert(bundle.end(), note_store.begin(), note_store.end());

  // The tag covers the header too, so altering a length field makes authentication fail on open.
  auto tag = bundle_tag(seed, bundle);
  if (!tag) return fail(tag.error());
  bundle.insert(bundle.end(), tag->begin(), tag->end());
  return bundle;
}

Expected<OpenedBackupBundle, BackupError> open_backup_bundle(ByteView bytes, ByteView password,
                                                             const NetworkProfileId& network) {
  using Kind = BackupError::Kind;
  if (password.empty()) return fail(seed_error(SeedVaultError::Kind::EmptyPassword));
  if (password.size() > kMaxPasswordBytes) {
    return fail(seed_error(SeedVaultError::Kind::PasswordTooLong, password.size(), kMaxPasswordBytes));
  }
  // Size bounds come first; the overhead minimum puts every header field read below within the
  // input.
  if (bytes.size() > kBackupBundleMaxBytes) return fail(BackupError::of(Kind::TooLarge));
  if (bytes.size() < kBackupBundleOverheadBytes) return fail(BackupError::of(Kind::InvalidLength));
  if (!std::equal(kBackupBundleMagic.begin(), kBackupBundleMagic.end(), bytes.begin())) {
    return fail(BackupError::of(Kind::InvalidMagic));
  }
  const std::uint16_t version = load_be16(bytes.data() + 4);
  if (version != kBackupBundleVersion) return fail(BackupError::unsupported_version(version));
  const std::size_t sealed_length = load_be32(bytes.data() + 6);
  const std::size_t note_store_length = load_be32(bytes.data() + 10);
  // Bounding note_store_length here also keeps the sum on the next check from overflowing.
  if (sealed_length != kSealedSeedBytes || note_store_length == 0 ||
      note_store_length > kBackupBundleMaxNoteStoreBytes) {
    return fail(BackupError::of(Kind::InvalidLength));
  }
  // For example, a 1000-byte note store requires exactly kBackupBundleOverheadBytes + 1000 bytes
  // in total; trailing bytes are rejected.
  if (bytes.size() != note_store_length + kBackupBundleOverheadBytes) return fail(BackupError::of(Kind::InvalidLength));

  const ByteView sealed = bytes.subspan(kSealedSeedOffset, kSealedSeedBytes);
  const ByteView note_store = bytes.subspan(kNoteStoreOffset, note_store_length);
  const ByteView received_tag = bytes.subspan(kNoteStoreOffset + note_store_length);

  // The MAC key is derived from the seed, so the seed must be unsealed before the tag can be
  // checked.
  auto seed = unseal_wallet_seed(sealed, password);
  if (!seed) return fail(BackupError::of_seed(seed.error()));
  auto tag = bundle_tag(*seed, bytes.first(kNoteStoreOffset + note_store_length));
  if (!tag) return fail(tag.error());
  if (!ct::equal(*tag, received_tag)) return fail(BackupError::of(Kind::AuthenticationFailed));
  if (auto checked = check_bundled_note_store(*seed, network, note_store); !checked) {
    return fail(BackupError::of_note_store(checked.error()));
  }

  // The parts are copied out of the borrowed input so the result outlives it; the seed is moved in
  // after the only allocation that can fail.
  OpenedBackupBundle opened;
  std::copy(sealed.begin(), sealed.end(), opened.sealed_seed.begin());
  try {
    opened.note_store.assign(note_store.begin(), note_store.end());
  } catch (const std::bad_alloc&) {
    return fail(BackupError::of(Kind::AllocationFailed));
  }
  opened.seed = std::move(*seed);
  return opened;
}

}  // namespace tessal
