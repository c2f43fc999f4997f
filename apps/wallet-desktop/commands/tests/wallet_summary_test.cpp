/*
 * Tests build_wallet_summary_at against a wallet path in a scratch folder. Each test writes or
 * corrupts the note store beside that path, builds a summary at a fixed clock reading, and checks
 * the note count, the 128-bit total, the status text and the signed receive records. The fixture
 * gives every test a fresh folder and seed. write_store seals notes under that seed on mainnet.
 * summary_at turns a failed build into a test failure but still returns an empty summary.
 */
#include "tessal/commands/wallet_summary.hpp"

#include <gtest/gtest.h>

#include "support/wallet_scratch.hpp"
#include "tessal/core/address_record.hpp"
#include "tessal/core/domain_hash.hpp"
#include "tessal/core/note_opening.hpp"
#include "tessal/core/receive_identity.hpp"
#include "tessal/core/wallet_file_ops.hpp"

namespace tessal::commands {
namespace {

using test::read_bytes;
using test::ScratchFolder;

// Fixed clock reading passed as `now`. The signed records' sequence equals it, and their expiry is
// it plus 2'592'000 seconds, which is 30 × 86'400: the thirty days of the first test's name.
constexpr std::uint64_t kNow = 1'765'000'000;

// Every field is derived from `tag`, so notes built with different tags differ. The blinding
// factor and spend secret are filled with tag + 1 and tag + 2, and the commitment is computed from
// them so the note opens.
PrivateNote note_of(uint128 amount, std::uint8_t tag) {
  PrivateNote note;
  note.network = NetworkProfileId::mainnet();
  note.output_id.fill(tag);
  note.output_index = tag;
  note.amount = amount;
  note.blinding_factor.fill(static_cast<std::uint8_t>(tag + 1));
  note.spend_secret.fill(static_cast<std::uint8_t>(tag + 2));
  note.commitment = note_commitment(note.network, amount, note.blinding_factor, note.spend_secret).value();
  return note;
}

class WalletSummaryTest : public ::testing::Test {
 protected:
  // Members initialise in declaration order, so `folder` must stay above `wallet`, which asks it
  // for a path, and `store` must stay below `wallet`.
  ScratchFolder folder;
  WalletSeed seed = generate_wallet_seed().value();
  std::string wallet = folder.path("w.tslw");
  std::string store = wallet + ".notes-v1";

  // ASSERT_TRUE inside a helper returns only from this void function, not from the test, though
  // the failure is still recorded as fatal.
  void write_store(std::vector<PrivateNote> notes, std::optional<SubaddressRange> range,
                   std::optional<ScanCursor> cursor) {
    ASSERT_TRUE(replace_note_store_file(store, seed, NetworkProfileId::mainnet(), notes, range, cursor));
  }
  // Uses EXPECT, not ASSERT, because the function returns a value. On failure it prints the error
  // and hands back a default summary, so the caller's checks fail instead of dereferencing an
  // error.
  WalletSummary summary_at(std::uint64_t now = kNow) {
    auto summary = build_wallet_summary_at(seed, wallet, now);
    EXPECT_TRUE(summary) << summary.error();
    return summary ? std::move(*summary) : WalletSummary{};
  }
};

// No store exists yet, so the summary creates an empty one and signs a primary record. With no
// sub-address range stored, every sub-address field stays empty.
TEST_F(WalletSummaryTest, NewWalletGetsAnEmptyStoreAndARecordForThirtyDays) {
  const WalletSummary summary = summary_at();
  EXPECT_TRUE(std::filesystem::exists(store));
  EXPECT_EQ(summary.note_count, 0u);
  EXPECT_EQ(summary.total_atomic, static_cast<uint128>(0));
  EXPECT_EQ(summary.note_store_status, "Локальных записей пока нет; сканирование сети ещё не подключено.");
  EXPECT_FALSE(summary.subaddress_address || summary.subaddress_record || summary.subaddress_index);
  EXPECT_EQ(summary.network_profile_version, 3);
  auto record = parse_address_record(summary.receive_record);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->sequence, kNow);
  EXPECT_EQ(record->expiry, kNow + 2'592'000);
  EXPECT_EQ(summary.receive_address.size(), 80u);
}

TEST_F(WalletSummaryTest, StatusAndTotalFollowTheStore) {
  ScanCursor cursor;
  cursor.height = 5;
  // The status shows the cursor hash as its first eight bytes in hex (16 characters) followed by
  // an ellipsis; these bytes set that prefix.
  const std::uint8_t prefix[] = {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f, 0x60, 0x71};
  std::copy(std::begin(prefix), std::end(prefix), cursor.block_hash.begin());
  ScanCursor zero_cursor;  // hash of zero bytes keeps its leading zeros

  // Row one's total, 7 + kMaxNoteAmount, serializes as 21000000000000000007. That is above the
  // uint64 maximum of about 1.8447e19, so the total must be carried in 128 bits and written as a
  // decimal string.
  const struct {
    std::vector<uint128> amounts;
    std::optional<ScanCursor> cursor;
    std::string status;
    std::string total;
  } cases[] = {
      {{7, kMaxNoteAmount}, std::nullopt, "Это локальная сводка; актуальность цепочки пока не проверяется.",
       "21000000000000000007"},
      {{1}, cursor,
       "Это локальная сводка; актуальность цепочки не проверена. Сохранённый курсор: блок 5, хэш "
       "0a1b2c3d4e5f6071…; он не сверялся с текущей цепочкой.",
       "1"},
      {{}, zero_cursor,
       "Локальных записей в кошельке нет. Сохранённый курсор: блок 0, хэш 0000000000000000…; он не сверялся с "
       "текущей цепочкой.",
       "0"},
  };
  for (const auto& row : cases) {
    std::vector<PrivateNote> notes;
    // Index i serves as the tag, so notes in one row get distinct output ids.
    for (std::size_t i = 0; i < row.amounts.size(); ++i) notes.push_back(note_of(row.amounts[i], std::uint8_t(i)));
    write_store(std::move(notes), std::nullopt, row.cursor);
    const WalletSummary summary = summary_at();
    EXPECT_EQ(summary.note_store_status, row.status);
    EXPECT_EQ(summary.note_count, row.amounts.size());
    // The total is present even when it is zero, as the third row with no notes shows.
    ASSERT_TRUE(summary.total_atomic);
    // Searches the serialized text for the quoted decimal, so the check does not depend on field
    // order.
    EXPECT_EQ(serialize_command_result(summary).find("\"totalAtomic\":\"" + row.total + "\"") != std::string::npos,
              true)
        << row.total;
  }
}

TEST_F(WalletSummaryTest, LatestSubaddressIsSignedForTheSameWindow) {
  // The expected identity uses account 0, index 7 and the same sequence and expiry as the primary
  // record. Equality therefore shows the sub-address is signed for the same window.
  write_store({}, SubaddressRange{0, 7}, std::nullopt);
  const WalletSummary summary = summary_at();
  ASSERT_TRUE(summary.subaddress_index);
  EXPECT_EQ(*summary.subaddress_index, 7u);
  auto expected = derive_subaddress_receive_identity(seed, NetworkProfileId::mainnet(), 0, 7, kNow, kNow + 2'592'000);
  ASSERT_TRUE(expected);
  EXPECT_EQ(summary.subaddress_address, receive_identity_short_address(*expected).value());
  auto record = parse_address_record(*summary.subaddress_record);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->sequence, kNow);
  EXPECT_EQ(record->expiry, kNow + 2'592'000);
}

TEST_F(WalletSummaryTest, AForeignOrDamagedStoreIsReportedAndLeftAlone) {
  const WalletSeed other = generate_wallet_seed().value();
  ASSERT_TRUE(create_empty_note_store_file(store, other, NetworkProfileId::mainnet()));
  // Round one reads a store sealed under another seed. Round two reads the three-byte overwrite.
  // In both, the summary still carries a primary address and the file bytes stay unchanged.
  for (int round = 0; round < 2; ++round) {
    const auto before = read_bytes(store);
    const WalletSummary summary = summary_at();
    EXPECT_EQ(summary.note_store_status,
              "Локальная копия заметок недоступна или не прошла проверку. Существующий файл не изменён.");
    EXPECT_FALSE(summary.note_count || summary.total_atomic || summary.subaddress_index);
    EXPECT_EQ(summary.receive_address.size(), 80u);
    EXPECT_EQ(read_bytes(store), before);
    test::write_bytes(store, {1, 2, 3});  // second round: damaged
  }
}

TEST_F(WalletSummaryTest, ClockFailures) {
  // A failed clock reading can be passed as `now`, and its error text comes back unchanged.
  auto before_epoch = build_wallet_summary_at(seed, wallet, fail(std::string("системные часы раньше начала эпохи Unix")));
  ASSERT_FALSE(before_epoch);
  EXPECT_EQ(before_epoch.error(), "системные часы раньше начала эпохи Unix");
  // UINT64_MAX - 2'591'999 plus the 2'592'000-second window is UINT64_MAX + 1, so the expiry would
  // overflow. One second earlier the sum is exactly UINT64_MAX and the build succeeds.
  auto too_late = build_wallet_summary_at(seed, wallet, UINT64_MAX - 2'591'999);
  ASSERT_FALSE(too_late);
  EXPECT_EQ(too_late.error(), "системное время выходит за допустимые пределы");
  EXPECT_TRUE(build_wallet_summary_at(seed, wallet, UINT64_MAX - 2'592'000));
  // Building summaries leaves no file at the wallet path itself.
  EXPECT_FALSE(std::filesystem::exists(folder.path("w.tslw")));
}

}  // namespace
}  // namespace tessal::commands
