// The encrypted note store from outside bytes, in two modes chosen by the
// first input byte:
//   even: the rest is a whole file, given to check_note_store_container and,
//         if accepted, to open_note_store;
//   odd:  the next byte picks a format version (1..4) and the rest is the
//         start of a plaintext, zero-padded to a valid slot count and
//         encrypted under that version's key, so the fuzzer reaches every
//         check behind the authentication tag.
// A store that opens must seal again and reopen to the same content.
#include "tessal/core/note_store.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tessal/crypto/aes_gcm.hpp"

namespace {

using namespace tessal;

const WalletSeed& fuzz_seed() {
  static const WalletSeed seed = [] {
    std::array<std::uint8_t, 32> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0xa0 + i);
    return WalletSeed(std::span<const std::uint8_t, 32>(bytes));
  }();
  return seed;
}

// A file of `version` holding `prefix` followed by zeros.
std::vector<std::uint8_t> seal_plaintext_prefix(std::uint16_t version, ByteView prefix) {
  const NoteStoreLayout layout = *note_store_layout(version);
  const std::size_t wanted_slots =
      prefix.size() <= layout.header_bytes
          ? 0
          : (prefix.size() - layout.header_bytes + layout.record_bytes - 1) / layout.record_bytes;
  const std::size_t slots = note_store_slot_count(std::min(wanted_slots, kNoteStoreMaxRecords));
  const std::size_t plaintext_bytes = note_store_plaintext_bytes(layout, slots);

  std::vector<std::uint8_t> file(kNoteStoreContainerHeaderBytes, 0);
  std::copy(kNoteStoreMagic.begin(), kNoteStoreMagic.end(), file.begin());
  store_be16(file.data() + 4, version);
  for (std::size_t i = 6; i < kNoteStoreContainerHeaderBytes; ++i) file[i] = static_cast<std::uint8_t>(i);

  SecureBytes buffer;
  buffer.reserve(plaintext_bytes + kNoteStoreTagBytes);
  buffer.assign(prefix.begin(), prefix.begin() + static_cast<std::ptrdiff_t>(std::min(prefix.size(), plaintext_bytes)));
  buffer.resize(plaintext_bytes, 0);
  auto key = derive_note_store_key(fuzz_seed(), std::span<const std::uint8_t, kNoteStoreSaltBytes>(file.data() + 6, 16),
                                   version);
  if (!key) std::abort();
  auto cipher = crypto::Aes256Gcm::create(key->bytes());
  if (!cipher) std::abort();
  const std::vector<std::uint8_t> header(file);
  if (!cipher->encrypt_appending_tag(std::span<const std::uint8_t, 12>(header.data() + 22, 12), header, buffer))
    std::abort();
  file.insert(file.end(), buffer.begin(), buffer.end());
  return file;
}

bool same_note(const PrivateNote& a, const PrivateNote& b) {
  return a.network == b.network && a.output_id == b.output_id && a.output_index == b.output_index &&
         a.commitment == b.commitment && a.amount == b.amount && a.blinding_factor == b.blinding_factor &&
         a.spend_secret == b.spend_secret && a.carried_value == b.carried_value && a.leaf_position == b.leaf_position;
}

void open_and_reseal(ByteView file) {
  const auto container = check_note_store_container(file);
  if (!container) {
    if (render(container.error()).empty()) std::abort();
    return;
  }
  const NetworkProfileId network = NetworkProfileId::mainnet();
  const auto opened = open_note_store(*container, fuzz_seed(), network);
  if (!opened) {
    if (render(opened.error()).empty()) std::abort();
    return;
  }
  if (opened->notes.size() > kNoteStoreMaxRecords) std::abort();
  const auto resealed = seal_note_store(fuzz_seed(), network, opened->notes, opened->range, opened->cursor);
  if (!resealed) std::abort();
  const auto recontainer = check_note_store_container(*resealed);
  if (!recontainer) std::abort();
  const auto reopened = open_note_store(*recontainer, fuzz_seed(), network);
  if (!reopened || reopened->range != opened->range || reopened->cursor != opened->cursor ||
      reopened->notes.size() != opened->notes.size()) {
    std::abort();
  }
  for (std::size_t i = 0; i < opened->notes.size(); ++i) {
    if (!same_note(opened->notes[i], reopened->notes[i])) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const ByteView input(data, size);
  if ((input[0] & 1) == 0) {
    open_and_reseal(input.subspan(1));
    return 0;
  }
  if (size < 2) return 0;
  const auto version = static_cast<std::uint16_t>(input[1] % 4 + 1);
  open_and_reseal(seal_plaintext_prefix(version, input.subspan(2)));
  return 0;
}
