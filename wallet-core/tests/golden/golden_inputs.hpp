// The fixed inputs of the fixed-bytes files under tests/vectors/own/ and the
// one way they are sealed, shared by their test and by the program that made
// them (make_golden_files.cpp). Changing anything here changes the files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/random_script.hpp"
#include "tessal/core/backup_bundle.hpp"
#include "tessal/core/note_store.hpp"
#include "tessal/core/seed_vault.hpp"

namespace tessal::golden {

inline constexpr const char* kWalletFile = "own/golden-wallet.tslw";
inline constexpr const char* kNoteStoreFile = "own/golden-wallet.tslw.notes-v1";
inline constexpr const char* kBackupFile = "own/golden-backup.tslw";

inline constexpr std::string_view kPassword = "golden file password";

template <std::size_t N>
constexpr std::array<std::uint8_t, N> counting_from(std::uint8_t first) {
  std::array<std::uint8_t, N> bytes{};
  for (std::size_t i = 0; i < N; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return bytes;
}

inline constexpr auto kSeed = counting_from<32>(0x10);
// Salt (16) then nonce (12), in the order each seal draws them.
inline constexpr auto kWalletSaltAndNonce = counting_from<28>(0x40);
inline constexpr auto kNoteStoreSaltAndNonce = counting_from<28>(0x80);
inline constexpr auto kBackupSaltAndNonce = counting_from<28>(0xc0);

inline WalletSeed seed() { return WalletSeed(std::span<const std::uint8_t, 32>(kSeed)); }

// Two notes of the main network: one with a leaf position, one of the whole
// supply (an amount above 2^64) without.
inline std::vector<PrivateNote> notes() {
  const NetworkProfileId network = NetworkProfileId::mainnet();
  std::vector<PrivateNote> notes(2);
  notes[0].output_id = counting_from<32>(0x01);
  notes[0].output_index = 0;
  notes[0].amount = 1'500'000'000'000;
  notes[0].blinding_factor = counting_from<32>(0x31);
  notes[0].spend_secret = counting_from<32>(0x51);
  notes[0].carried_value = 7;
  notes[0].leaf_position = 42;
  notes[1].output_id = counting_from<32>(0x02);
  notes[1].output_index = 3;
  notes[1].amount = static_cast<uint128>(21'000'000) * 1'000'000'000'000u;
  notes[1].blinding_factor = counting_from<32>(0x71);
  notes[1].spend_secret = counting_from<32>(0x91);
  notes[1].carried_value = 0xfedcba9876543210u;
  for (PrivateNote& note : notes) {
    note.network = network;
    note.commitment = note_commitment(network, note.amount, note.blinding_factor, note.spend_secret).value();
  }
  return notes;
}

inline constexpr SubaddressRange kRange{0, 4};
inline ScanCursor cursor() { return ScanCursor{123'456, counting_from<32>(0xa0)}; }

template <std::size_t N>
platform::ScopedRandomScript script_of(const std::array<std::uint8_t, N>& bytes) {
  return platform::ScopedRandomScript(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// Each seal draws exactly its salt and nonce from its script; nullopt if it
// failed or drew anything else.
inline std::optional<std::vector<std::uint8_t>> seal_wallet_file() {
  const auto script = script_of(kWalletSaltAndNonce);
  auto sealed = seal_wallet_seed(seed(), as_bytes(kPassword));
  if (!sealed || script.remaining() != 0) return std::nullopt;
  return std::vector<std::uint8_t>(sealed->begin(), sealed->end());
}

inline std::optional<std::vector<std::uint8_t>> seal_golden_note_store() {
  const auto script = script_of(kNoteStoreSaltAndNonce);
  auto sealed = seal_note_store(seed(), NetworkProfileId::mainnet(), notes(), kRange, cursor());
  if (!sealed || script.remaining() != 0) return std::nullopt;
  return std::move(*sealed);
}

inline std::optional<std::vector<std::uint8_t>> seal_backup_bundle(const std::vector<std::uint8_t>& note_store) {
  const auto script = script_of(kBackupSaltAndNonce);
  auto bundle = create_backup_bundle(seed(), as_bytes(kPassword), NetworkProfileId::mainnet(), note_store);
  if (!bundle || script.remaining() != 0) return std::nullopt;
  return std::move(*bundle);
}

}  // namespace tessal::golden
