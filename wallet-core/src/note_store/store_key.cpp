/*
 * Derives a note store key from the wallet seed with HKDF-SHA256: the salt and seed are first
 * extracted into a pseudorandom key, which is then expanded under a label chosen by `version`.
 * Each version from 1 to 4 therefore gives a different key from the same seed and salt.
 */
#include <array>
#include <string_view>

#include "tessal/core/encrypted_note_store.hpp"
#include "tessal/core/labels.hpp"
#include "tessal/crypto/hkdf.hpp"

namespace tessal {
namespace {

constexpr std::array<std::string_view, 4> kStoreKeyLabels = {labels::kNoteStoreKeyV1, labels::kNoteStoreKeyV2,
                                                             labels::kNoteStoreKeyV3, labels::kNoteStoreKeyV4};

}  // namespace

Expected<NoteStoreKey, NoteStoreError> derive_note_store_key(const WalletSeed& seed, NoteStoreSalt salt,
                                                             std::uint16_t version) noexcept {
  const auto failed = NoteStoreError::of(NoteStoreError::Kind::KeyDerivationFailed);
  // Version 0 and anything above 4 fail. Version n takes label n-1, so version 2 expands under the
  // second label.
  if (version < 1 || version > kStoreKeyLabels.size()) return fail(failed);
  auto pseudorandom_key = crypto::hkdf_extract(crypto::HkdfHash::Sha256, salt, seed.bytes());
  if (!pseudorandom_key) return fail(failed);
  NoteStoreKey key;
  if (!crypto::hkdf_expand(*pseudorandom_key, as_bytes(kStoreKeyLabels[version - 1]), key.bytes())) {
    return fail(failed);
  }
  return key;
}

}  // namespace tessal
