// Fixtures of the note-store tests: notes, hand-built plaintexts of every
// format version, and raw sealing of any plaintext under a version's key.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "tessal/core/encrypted_note_store.hpp"
#include "tessal/core/private_note.hpp"
#include "tessal/core/seed_vault.hpp"

namespace tessal {

// Readable failures in the tests.
void PrintTo(const NoteStoreError& error, std::ostream* out);

}  // namespace tessal

namespace tessal::test {

WalletSeed fixture_seed(std::uint8_t fill = 0x5a);
NetworkProfileId other_network();

// A valid note: distinct output id per `serial`, matching commitment.
PrivateNote make_note(const NetworkProfileId& network, std::uint32_t serial,
                      std::optional<std::uint64_t> leaf_position = std::nullopt);
std::vector<PrivateNote> make_notes(const NetworkProfileId& network, std::size_t count);

// A record of `layout.record_bytes` bytes written field by field.
std::vector<std::uint8_t> record_bytes(const PrivateNote& note, const NoteStoreLayout& layout);

struct PlaintextHeader {
  std::uint32_t account = 0;          // range bytes 4..8 (v2+)
  std::uint32_t stored_end = 0;       // range bytes 8..12 (v2+): highest + 1, or 0
  std::uint64_t height = UINT64_MAX;  // cursor (v3+)
  std::array<std::uint8_t, 32> block_hash{};
  NetworkProfileId network = NetworkProfileId::mainnet();  // v3+
};

// Header, the given records in order, zero slots up to `slots` (default: the
// smallest valid count). `count` overrides the record count field.
std::vector<std::uint8_t> build_plaintext(const NoteStoreLayout& layout,
                                          const std::vector<std::vector<std::uint8_t>>& records,
                                          const PlaintextHeader& header = {},
                                          std::optional<std::size_t> slots = std::nullopt,
                                          std::optional<std::uint32_t> count = std::nullopt);

// Encrypts any plaintext as a file of `version` (fixed salt and nonce).
std::vector<std::uint8_t> seal_raw(std::uint16_t version, const std::vector<std::uint8_t>& plaintext,
                                   const WalletSeed& seed);

// Decrypts a file back to its plaintext (the test's own reading of the format).
std::vector<std::uint8_t> unseal_raw(const std::vector<std::uint8_t>& file, const WalletSeed& seed);

// Checks and opens in one step.
Expected<OpenedNoteStore, NoteStoreError> check_and_open(const std::vector<std::uint8_t>& file, const WalletSeed& seed,
                                                         const NetworkProfileId& network = NetworkProfileId::mainnet());

// Field-by-field equality, secrets included.
bool same_note(const PrivateNote& a, const PrivateNote& b);

}  // namespace tessal::test
