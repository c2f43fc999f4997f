// Arbitrary bytes as a backup bundle. Input layout: one byte whose low bits
// give the password length (0..32) and whose top bit asks the harness to put
// the right tag on the bundle (so runs also reach the note-store check), the
// password, then the bundle bytes. Fuzz builds lower the Argon2id cost.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tessal/core/backup_bundle.hpp"
#include "tessal/crypto/hmac.hpp"

namespace {

using tessal::BackupError;
using tessal::ByteView;

constexpr std::size_t kSealedOffset = tessal::kBackupBundleHeaderBytes;
constexpr std::size_t kNoteStoreOffset = kSealedOffset + tessal::kSealedSeedBytes;

// Replaces the tag with the one the sealed seed's key gives, when the sealed
// seed opens with the password and the layout is right.
void put_right_tag(std::vector<std::uint8_t>& bundle, ByteView password) {
  if (bundle.size() < tessal::kBackupBundleOverheadBytes) return;
  const std::size_t tag_offset = bundle.size() - tessal::kBackupBundleTagBytes;
  auto seed = tessal::unseal_wallet_seed(ByteView(bundle).subspan(kSealedOffset, tessal::kSealedSeedBytes), password);
  if (!seed) return;
  auto key = tessal::derive_backup_mac_key(*seed);
  if (!key) std::abort();
  auto tag = tessal::crypto::hmac_sha384(key->bytes(), ByteView(bundle).first(tag_offset));
  if (!tag) std::abort();
  std::copy(tag->begin(), tag->end(), bundle.begin() + static_cast<std::ptrdiff_t>(tag_offset));
}

bool is_layout_error(BackupError::Kind kind) {
  return kind == BackupError::Kind::InvalidMagic || kind == BackupError::Kind::UnsupportedVersion;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool retag = (data[0] & 0x80) != 0;
  const std::size_t password_length = std::min<std::size_t>((data[0] & 0x7F) % 33, size - 1);
  const ByteView password(data + 1, password_length);
  std::vector<std::uint8_t> bundle(data + 1 + password_length, data + size);
  if (retag) put_right_tag(bundle, password);
  const auto network = tessal::NetworkProfileId::mainnet();

  auto opened = tessal::open_backup_bundle(bundle, password, network);
  if (!opened) {
    if (tessal::render(opened.error()).empty()) std::abort();
    // A well-sized input that does not even look like a bundle fails on its header.
    const bool password_usable = !password.empty() && password.size() <= tessal::kMaxPasswordBytes;
    if (password_usable && !tessal::is_backup_bundle(bundle) && bundle.size() >= tessal::kBackupBundleOverheadBytes &&
        bundle.size() <= tessal::kBackupBundleMaxBytes && !is_layout_error(opened.error().kind)) {
      std::abort();
    }
    return 0;
  }
  // Whatever opens is a version-3 bundle of exactly its two parts.
  if (!tessal::is_backup_bundle(bundle)) std::abort();
  if (opened->note_store.size() + tessal::kBackupBundleOverheadBytes != bundle.size()) std::abort();
  if (!std::equal(opened->sealed_seed.begin(), opened->sealed_seed.end(), bundle.begin() + kSealedOffset)) std::abort();
  if (!std::equal(opened->note_store.begin(), opened->note_store.end(), bundle.begin() + kNoteStoreOffset)) {
    std::abort();
  }
  // And bundles again into something that opens to the same parts.
  if (password.size() < tessal::kMinSealPasswordBytes) return 0;
  auto again = tessal::create_backup_bundle(opened->seed, password, network, opened->note_store);
  if (!again) std::abort();
  auto reopened = tessal::open_backup_bundle(*again, password, network);
  if (!reopened || reopened->note_store != opened->note_store) std::abort();
  return 0;
}
