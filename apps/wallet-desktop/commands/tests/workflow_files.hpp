// Real wallet files in a fresh temporary folder for the workflow tests, made
// with the wallet core directly, and small readers to check what the jobs left.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/wallet_scratch.hpp"
#include "tessal/commands/job_requests.hpp"
#include "tessal/commands/paths.hpp"
#include "tessal/core/domain_hash.hpp"
#include "tessal/core/receive_identity.hpp"
#include "tessal/core/wallet_file_ops.hpp"
#include "tessal/core/wallet_files.hpp"

namespace tessal::commands::workflow_test {

inline const NetworkProfileId kMainnet = NetworkProfileId::mainnet();
inline const std::string kPassword = "correct horse battery";

using test::read_bytes;
using test::ScratchFolder;
using test::write_bytes;

inline GateHandle new_gate() { return std::make_shared<WalletCommandGate>(); }

inline WalletOpenRequest open_request(const GateHandle& gate, const std::string& path, std::string password) {
  return WalletOpenRequest{SecretString(std::move(password)), path, gate};
}

// A plain 82-byte wallet file sealed with `password` (one Argon2id run) and,
// unless told otherwise, an empty note store beside it.
enum class NoteStoreBeside { Yes, No };

inline WalletSeed make_wallet(const std::string& path, const std::string& password = kPassword,
                              NoteStoreBeside note_store = NoteStoreBeside::Yes) {
  auto seed = generate_wallet_seed();
  if (!seed) throw std::runtime_error("no random seed");
  if (!write_new_wallet_file(path, *seed, as_bytes(password))) throw std::runtime_error("wallet not written");
  if (note_store == NoteStoreBeside::Yes && !create_empty_note_store_file(note_store_path(path), *seed, kMainnet)) {
    throw std::runtime_error("note store not written");
  }
  return std::move(*seed);
}

// A note whose commitment opens; `serial` makes it unique.
inline PrivateNote make_note(std::uint32_t serial) {
  PrivateNote note;
  note.network = kMainnet;
  note.output_id.fill(0x5a);
  store_be32(note.output_id.data(), serial);
  note.output_index = serial;
  note.amount = static_cast<uint128>(serial + 1) * 1'000'000'007u;
  note.blinding_factor.fill(0x31);
  store_be32(note.blinding_factor.data(), serial + 1);
  note.spend_secret.fill(0x47);
  store_be32(note.spend_secret.data(), serial + 1);
  note.commitment = note_commitment(kMainnet, note.amount, note.blinding_factor, note.spend_secret).value();
  return note;
}

// Rewrites the note store beside a wallet with `note_count` notes, a range and a cursor.
inline void write_note_store(const std::string& wallet_path, const WalletSeed& seed, std::size_t note_count,
                             const std::optional<SubaddressRange>& range, const std::optional<ScanCursor>& cursor) {
  std::vector<PrivateNote> notes;
  for (std::size_t i = 0; i < note_count; ++i) notes.push_back(make_note(static_cast<std::uint32_t>(i)));
  if (!replace_note_store_file(note_store_path(wallet_path), seed, kMainnet, notes, range, cursor)) {
    throw std::runtime_error("note store not replaced");
  }
}

inline OpenedNoteStore read_note_store(const std::string& wallet_path, const WalletSeed& seed) {
  auto opened = read_note_store_file(note_store_path(wallet_path), seed, kMainnet);
  if (!opened) throw std::runtime_error("note store not readable");
  return std::move(*opened);
}

inline std::string primary_address(const WalletSeed& seed) {
  const auto identity = derive_primary_receive_identity(seed, kMainnet, 1, 2);
  if (!identity) throw std::runtime_error("no primary identity");
  return receive_identity_short_address(*identity).value();
}

inline std::string subaddress(const WalletSeed& seed, std::uint32_t account, std::uint32_t index) {
  const auto identity = derive_subaddress_receive_identity(seed, kMainnet, account, index, 1, 2);
  if (!identity) throw std::runtime_error("no sub-address identity");
  return receive_identity_short_address(*identity).value();
}

}  // namespace tessal::commands::workflow_test
