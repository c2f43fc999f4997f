/*
 * Implements the fixtures shared by the note-store tests: a fixed seed, a second network id,
 * deterministic notes with real commitments, hand-written records and plaintexts for each format
 * version, and sealing and unsealing done outside the library. A test writes a plaintext with
 * record_bytes and build_plaintext, seals it with seal_raw, and reads it back through
 * check_and_open. This checks the library's reader against an independent writer. PrintTo lets
 * gtest show a NoteStoreError as its rendered text.
 */
#include "note_store_fixtures.hpp"

#include <stdexcept>

#include "tessal/crypto/aes_gcm.hpp"

namespace tessal {

void PrintTo(const NoteStoreError& error, std::ostream* out) { *out << "NoteStoreError(" << render(error) << ")"; }

}  // namespace tessal

namespace tessal::test {

// Every byte of the 32-byte seed is `fill`, so two fills give two unrelated seeds.
WalletSeed fixture_seed(std::uint8_t fill) {
  std::array<std::uint8_t, 32> bytes{};
  bytes.fill(fill);
  return WalletSeed(std::span<const std::uint8_t, 32>(bytes));
}

NetworkProfileId other_network() {
  NetworkProfileId network = NetworkProfileId::mainnet();
  // Flipping the low bit of byte 30 gives an id that differs from mainnet in a single bit.
  network.bytes[30] ^= 0x01;
  return network;
}

PrivateNote make_note(const NetworkProfileId& network, std::uint32_t serial,
                      std::optional<std::uint64_t> leaf_position) {
  PrivateNote note;
  note.network = network;
  // Each field depends on the serial, so notes differ. The output id has the serial big-endian in
  // bytes 0 to 3 and 0x0d in byte 31, the index is serial mod 3, and the amount is serial ×
  // 1,000,003 + 1, which is never zero. For example, serial 2 gives index 2 and amount 2,000,007.
  // The commitment is computed from the network, amount, blinding factor and spend secret, so the
  // note passes the commitment check on open.
  store_be32(note.output_id.data(), serial);
  note.output_id[31] = 0x0d;
  note.output_index = serial % 3;
  note.amount = static_cast<uint128>(serial) * 1'000'003u + 1;
  note.blinding_factor.fill(0x11);
  store_be32(note.blinding_factor.data(), serial);
  note.spend_secret.fill(0x22);
  store_be32(note.spend_secret.data() + 28, serial);
  note.carried_value = 0xfeed'0000'0000'0000ULL + serial;
  note.leaf_position = leaf_position;
  note.commitment = note_commitment(network, note.amount, note.blinding_factor, note.spend_secret).value();
  return note;
}

std::vector<PrivateNote> make_notes(const NetworkProfileId& network, std::size_t count) {
  std::vector<PrivateNote> notes;
  notes.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto serial = static_cast<std::uint32_t>(i);
    // Even serials get leaf position serial × 7 (serial 4 gives 28) and odd serials get none, so a
    // set mixes both kinds.
    notes.push_back(
        make_note(network, serial, serial % 2 == 0 ? std::optional<std::uint64_t>(serial * 7u) : std::nullopt));
  }
  return notes;
}

std::vector<std::uint8_t> record_bytes(const PrivateNote& note, const NoteStoreLayout& layout) {
  // The record is written as follows: network at 0 to 31, carried value at 32 to 39, output id at
  // 40 to 71, index at 72 to 75, and commitment at 76 to 123. Then comes the 86-byte opening at
  // 124 to 209: a four-byte magic, version 1 at 128, amount at 130, blinding factor at 146 and
  // spend secret at 178. All numbers are big-endian.
  std::vector<std::uint8_t> record(layout.record_bytes, 0);
  std::copy(note.network.bytes.begin(), note.network.bytes.end(), record.begin());
  store_be64(record.data() + 32, note.carried_value);
  std::copy(note.output_id.begin(), note.output_id.end(), record.begin() + 40);
  store_be32(record.data() + 72, note.output_index);
  std::copy(note.commitment.bytes().begin(), note.commitment.bytes().end(), record.begin() + 76);
  const std::uint8_t magic[4] = {'T', 'S', 'L', 'O'};
  std::copy(magic, magic + 4, record.begin() + 124);
  store_be16(record.data() + 128, 1);
  store_be128(record.data() + 130, note.amount);
  std::copy(note.blinding_factor.begin(), note.blinding_factor.end(), record.begin() + 146);
  std::copy(note.spend_secret.begin(), note.spend_secret.end(), record.begin() + 178);
  // Only version-4 records have room past byte 210, for an 8-byte leaf position and a flag byte of
  // 1. A note without a position leaves both zero, and earlier versions drop the position
  // entirely.
  if (layout.version == 4 && note.leaf_position) {
    store_be64(record.data() + 210, *note.leaf_position);
    record[218] = 1;
  }
  return record;
}

std::vector<std::uint8_t> build_plaintext(const NoteStoreLayout& layout,
                                          const std::vector<std::vector<std::uint8_t>>& records,
                                          const PlaintextHeader& header, std::optional<std::size_t> slots,
                                          std::optional<std::uint32_t> count) {
  // The record count sits at offset 0 in every version. Account and stored_end sit at 4 and 8 from
  // version 2 on, and height, block hash and network sit at 12, 20 and 52 from version 3 on.
  // Records follow header_bytes in slot order, and the remaining slots stay zero. Passing `slots`
  // or `count` lets a test write sizes the reader must refuse.
  const std::size_t slot_count = slots.value_or(note_store_slot_count(records.size()));
  std::vector<std::uint8_t> plaintext(note_store_plaintext_bytes(layout, slot_count), 0);
  store_be32(plaintext.data(), count.value_or(static_cast<std::uint32_t>(records.size())));
  if (layout.version >= 2) {
    store_be32(plaintext.data() + 4, header.account);
    store_be32(plaintext.data() + 8, header.stored_end);
  }
  if (layout.version >= 3) {
    store_be64(plaintext.data() + 12, header.height);
    std::copy(header.block_hash.begin(), header.block_hash.end(), plaintext.begin() + 20);
    std::copy(header.network.bytes.begin(), header.network.bytes.end(), plaintext.begin() + 52);
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    // A record of the wrong size throws rather than shifting every later record.
    if (records[i].size() != layout.record_bytes) throw std::invalid_argument("record size");
    std::copy(records[i].begin(), records[i].end(), plaintext.begin() + layout.header_bytes + i * layout.record_bytes);
  }
  return plaintext;
}

std::vector<std::uint8_t> seal_raw(std::uint16_t version, const std::vector<std::uint8_t>& plaintext,
                                   const WalletSeed& seed) {
  std::vector<std::uint8_t> file(kNoteStoreContainerHeaderBytes, 0);
  file[0] = 'T', file[1] = 'S', file[2] = 'W', file[3] = 'S';
  store_be16(file.data() + 4, version);
  // Bytes 6 to 33 are i × 13 mod 256 (byte 20 becomes 4), a fixed salt and nonce, so sealing the
  // same plaintext under the same seed and version always gives the same file.
  for (std::size_t i = 6; i < 34; ++i) file[i] = static_cast<std::uint8_t>(i * 13);
  // The key depends on seed, salt and version, so the version in the header selects the key.
  auto key = derive_note_store_key(seed, std::span<const std::uint8_t, 16>(file.data() + 6, 16), version);
  if (!key) throw std::runtime_error("key derivation");
  auto cipher = crypto::Aes256Gcm::create(key->bytes());
  if (!cipher) throw std::runtime_error("cipher");
  SecureBytes buffer;
  // Room for the tag is reserved first, because encryption appends the tag to the same buffer.
  buffer.reserve(plaintext.size() + kNoteStoreTagBytes);
  buffer.assign(plaintext.begin(), plaintext.end());
  const std::vector<std::uint8_t> header(file.begin(), file.end());
  // All 34 header bytes are associated data, so a change to the magic, version, salt or nonce also
  // breaks the tag.
  if (!cipher->encrypt_appending_tag(std::span<const std::uint8_t, 12>(header.data() + 22, 12), header, buffer)) {
    throw std::runtime_error("encrypt");
  }
  file.insert(file.end(), buffer.begin(), buffer.end());
  return file;
}

std::vector<std::uint8_t> unseal_raw(const std::vector<std::uint8_t>& file, const WalletSeed& seed) {
  // Reverses seal_raw using the version, salt and nonce stored in the file itself. The file must
  // be at least 34 bytes plus the tag, because no length is checked here. A failed tag throws.
  auto key =
      derive_note_store_key(seed, std::span<const std::uint8_t, 16>(file.data() + 6, 16), load_be16(file.data() + 4));
  if (!key) throw std::runtime_error("key derivation");
  auto cipher = crypto::Aes256Gcm::create(key->bytes());
  if (!cipher) throw std::runtime_error("cipher");
  SecureBytes buffer(file.begin() + 34, file.end());
  if (!cipher->decrypt_removing_tag(std::span<const std::uint8_t, 12>(file.data() + 22, 12), ByteView(file).first(34),
                                    buffer)) {
    throw std::runtime_error("decrypt");
  }
  return {buffer.begin(), buffer.end()};
}

Expected<OpenedNoteStore, NoteStoreError> check_and_open(const std::vector<std::uint8_t>& file, const WalletSeed& seed,
                                                         const NetworkProfileId& network) {
  // A container refusal is returned before open_note_store is called, so length, magic and version
  // errors never reach decryption.
  auto container = check_note_store_container(file);
  if (!container) return fail(container.error());
  return open_note_store(*container, seed, network);
}

bool same_note(const PrivateNote& a, const PrivateNote& b) {
  return a.network == b.network && a.output_id == b.output_id && a.output_index == b.output_index &&
         a.commitment == b.commitment && a.amount == b.amount && a.blinding_factor == b.blinding_factor &&
         a.spend_secret == b.spend_secret && a.carried_value == b.carried_value && a.leaf_position == b.leaf_position;
}

}  // namespace tessal::test
