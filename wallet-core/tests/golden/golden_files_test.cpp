// Fixed-bytes files made once from fixed inputs (see tests/vectors/README.md):
// every build must open them to their known content and, given the same salts
// and nonces, seal the same inputs to the same bytes. A change of the Argon2id
// cost, of an associated-data span, of a label or of a layout fails here even
// though files made and read by one build would still round-trip.
#include <gtest/gtest.h>

#include "golden_inputs.hpp"
#include "test_support.hpp"
#include "tessal/core/wallet_file_ops.hpp"

namespace tessal {
namespace {

const NetworkProfileId kMainnet = NetworkProfileId::mainnet();

std::vector<std::uint8_t> golden_bytes(const char* relative) {
  const std::string text = test::read_text_file(test::vector_path(relative));
  return {text.begin(), text.end()};
}

std::vector<std::uint8_t> bytes_of(const WalletSeed& seed) { return {seed.bytes().begin(), seed.bytes().end()}; }

void expect_golden_notes(const std::vector<PrivateNote>& opened) {
  const auto expected = golden::notes();
  ASSERT_EQ(opened.size(), expected.size());
  for (std::size_t i = 0; i < opened.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(opened[i].network, expected[i].network);
    EXPECT_EQ(opened[i].output_id, expected[i].output_id);
    EXPECT_EQ(opened[i].output_index, expected[i].output_index);
    EXPECT_TRUE(opened[i].commitment == expected[i].commitment);
    EXPECT_TRUE(opened[i].amount == expected[i].amount);
    EXPECT_EQ(opened[i].blinding_factor, expected[i].blinding_factor);
    EXPECT_EQ(opened[i].spend_secret, expected[i].spend_secret);
    EXPECT_EQ(opened[i].carried_value, expected[i].carried_value);
    EXPECT_EQ(opened[i].leaf_position, expected[i].leaf_position);
  }
}

TEST(GoldenFiles, TheWalletFileOpensToItsSeed) {
  const auto path = test::vector_path(golden::kWalletFile);
  ASSERT_EQ(std::filesystem::file_size(path), kSealedSeedBytes);
  auto opened = open_wallet_file(path, as_bytes(golden::kPassword), kMainnet);
  ASSERT_TRUE(opened) << render(opened.error());
  EXPECT_EQ(bytes_of(opened->seed), std::vector<std::uint8_t>(golden::kSeed.begin(), golden::kSeed.end()));
  EXPECT_FALSE(opened->carried_note_store);
}

TEST(GoldenFiles, TheNoteStoreOpensToItsNotesRangeAndCursor) {
  auto opened = read_note_store_file(test::vector_path(golden::kNoteStoreFile), golden::seed(), kMainnet);
  ASSERT_TRUE(opened) << render(opened.error());
  expect_golden_notes(opened->notes);
  EXPECT_EQ(opened->range, golden::kRange);
  EXPECT_EQ(opened->cursor, golden::cursor());
}

TEST(GoldenFiles, TheBackupOpensToItsSeedAndCarriesTheNoteStore) {
  auto opened = open_wallet_file(test::vector_path(golden::kBackupFile), as_bytes(golden::kPassword), kMainnet);
  ASSERT_TRUE(opened) << render(opened.error());
  EXPECT_EQ(bytes_of(opened->seed), std::vector<std::uint8_t>(golden::kSeed.begin(), golden::kSeed.end()));
  ASSERT_TRUE(opened->carried_note_store);
  EXPECT_EQ(*opened->carried_note_store, golden_bytes(golden::kNoteStoreFile));
}

TEST(GoldenFiles, TheSameInputsSealToTheSameBytes) {
  EXPECT_EQ(golden::seal_wallet_file(), golden_bytes(golden::kWalletFile));
  const auto note_store = golden::seal_golden_note_store();
  ASSERT_TRUE(note_store);
  EXPECT_EQ(*note_store, golden_bytes(golden::kNoteStoreFile));
  EXPECT_EQ(golden::seal_backup_bundle(*note_store), golden_bytes(golden::kBackupFile));
}

}  // namespace
}  // namespace tessal
