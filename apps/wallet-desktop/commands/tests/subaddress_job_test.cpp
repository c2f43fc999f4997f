/*
 * Tests create_subaddress_blocking, which issues the next subaddress of a wallet and saves the
 * issued range in the note store beside it. The tests check that indexes are issued in order and
 * kept across reopening, that issuing stops at index 63, and that a backup bundle writes out its
 * carried store before issuing. Failures injected through ScopedFault must answer their exact text
 * and leave both the wallet and store bytes unchanged. expect_record_for checks each returned
 * address record against the address it was issued for and against another address.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "tessal/commands/error_texts.hpp"
#include "tessal/commands/jobs.hpp"
#include "tessal/platform/fault_injection.hpp"
#include "workflow_files.hpp"

namespace tessal::commands {
namespace {

using namespace workflow_test;
using platform::PlatformCall;
using platform::ScopedFault;

// The record is signed for [now, now + 30 days] and answers to `address` only.
void expect_record_for(const CreatedSubaddress& created, const std::string& other_address) {
  const auto parsed = parse_address_record(created.record);
  ASSERT_TRUE(parsed);
  // The signed window is 2,592,000 seconds, which is 30 × 86,400, or 30 days.
  EXPECT_EQ(parsed->expiry - parsed->sequence, 2'592'000u);
  const auto address = parse_short_address(created.address);
  ASSERT_TRUE(address);
  // The record's own sequence and expiry are passed as the bounds, so only the address binding and
  // the signature decide the result.
  EXPECT_TRUE(verify_address_record(created.record, *address, kMainnet, parsed->sequence, parsed->expiry, {}));
  const auto other = parse_short_address(other_address);
  ASSERT_TRUE(other);
  // The same record checked against a different address must fail.
  EXPECT_FALSE(verify_address_record(created.record, *other, kMainnet, parsed->sequence, parsed->expiry, {}));
}

TEST(CreateSubaddress, IssuesIndexesInOrderAndKeepsThemAcrossReopening) {
  ScratchFolder folder;
  const std::string wallet = folder.path("w.tslw");
  const WalletSeed seed = make_wallet(wallet);
  // The store starts with two notes, no stored range and a scan cursor, so the first issue is
  // account 0, index 0.
  write_note_store(wallet, seed, 2, std::nullopt, ScanCursor{5, {0x0a, 0x1b}});
  const auto gate = new_gate();

  for (std::uint32_t index = 0; index < 3; ++index) {
    const auto created = create_subaddress_blocking(open_request(gate, wallet, kPassword));
    ASSERT_TRUE(created) << created.error();
    EXPECT_EQ(created->account_index, 0u);
    EXPECT_EQ(created->address_index, index);
    EXPECT_EQ(created->address, subaddress(seed, 0, index));
    EXPECT_EQ(created->record.size(), 8841u);
    // Index 0 is compared against the primary address; every later index is compared against the
    // subaddress issued just before it.
    expect_record_for(*created, index == 0 ? primary_address(seed) : subaddress(seed, 0, index - 1));

    const auto store = read_note_store(wallet, seed);
    // After each issue the store records {account, last issued index}, for example {0, 2} after
    // the third pass.
    EXPECT_EQ(store.range, (SubaddressRange{0, index}));
    EXPECT_FALSE(store.cursor);  // issuing drops the scan cursor
    ASSERT_EQ(store.notes.size(), 2u);
    // Rewriting the store to save the range must keep its notes.
    EXPECT_TRUE(store.notes[1].amount == make_note(1).amount);
  }
}

TEST(CreateSubaddress, StopsAfterIndex63OfTheStoredAccount) {
  ScratchFolder folder;
  const std::string wallet = folder.path("w.tslw");
  const WalletSeed seed = make_wallet(wallet);
  // A stored range of {3, 62} means the next index is 63 in account 3, the last one allowed.
  write_note_store(wallet, seed, 1, SubaddressRange{3, 62}, std::nullopt);
  const auto gate = new_gate();

  const auto last = create_subaddress_blocking(open_request(gate, wallet, kPassword));
  ASSERT_TRUE(last) << last.error();
  EXPECT_EQ(last->account_index, 3u);
  EXPECT_EQ(last->address_index, 63u);
  EXPECT_EQ(last->address, subaddress(seed, 3, 63));

  // The store bytes are taken before the refused call so the test can show the refusal left the
  // store untouched.
  const auto store_bytes = read_bytes(note_store_path(wallet));
  const auto refused = create_subaddress_blocking(open_request(gate, wallet, kPassword));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "достигнут предел дополнительных адресов (63)");
  EXPECT_EQ(read_bytes(note_store_path(wallet)), store_bytes);
}

// The bundle carries the source's store, whose range is {0, 4}, but no store exists beside the
// bundle until a job writes one.
TEST(CreateSubaddress, BundleWritesItsOwnNoteStoreFirst) {
  ScratchFolder source_folder, copy_folder;
  const std::string source = source_folder.path("w.tslw");
  const WalletSeed seed = make_wallet(source);
  write_note_store(source, seed, 1, SubaddressRange{0, 4}, std::nullopt);
  const std::string bundle = copy_folder.path("backup.tslw");
  ASSERT_TRUE(write_backup_bundle_file(source, note_store_path(source), bundle, as_bytes(kPassword), kMainnet));
  const auto gate = new_gate();

  {
    // While this fault is in scope, creating the carried store fails with EIO, so the job stops
    // before issuing anything.
    ScopedFault no_create(PlatformCall::CreateNew, EIO, 0, 10);
    const auto failed = create_subaddress_blocking(open_request(gate, bundle, kPassword));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "не удалось восстановить зашифрованные заметки кошелька");
  }
  // A failed restore must not leave a partial store beside the bundle.
  EXPECT_FALSE(std::filesystem::exists(note_store_path(bundle)));

  const auto created = create_subaddress_blocking(open_request(gate, bundle, kPassword));
  ASSERT_TRUE(created) << created.error();
  // Index 5 follows the carried range {0, 4}, which shows the carried store was written out before
  // the index was chosen.
  EXPECT_EQ(created->address_index, 5u);
  EXPECT_EQ(created->address, subaddress(seed, 0, 5));
  const auto store = read_note_store(bundle, seed);
  EXPECT_EQ(store.range, (SubaddressRange{0, 5}));
  EXPECT_EQ(store.notes.size(), 1u);
}

TEST(CreateSubaddress, FailuresAnswerTheirTextAndLeaveTheFiles) {
  ScratchFolder folder;
  const std::string wallet = folder.path("w.tslw");
  const std::string store_path = note_store_path(wallet);
  const WalletSeed seed = make_wallet(wallet);
  write_note_store(wallet, seed, 1, SubaddressRange{0, 7}, std::nullopt);
  const auto wallet_bytes = read_bytes(wallet);
  const auto store_bytes = read_bytes(store_path);
  // Builds the expected store write-error text for a given errno, so the "store not testable" row
  // matches exactly.
  const auto io_text = [&](int code) { return describe_write_error(store_path, platform::io_error_from_os_code(code)); };

  const auto poisoned = new_gate();
  EXPECT_THROW((void)run_gated(*poisoned, []() -> JobOutcome<int> { throw std::runtime_error("fault"); }),
               std::runtime_error);

  // Kept rewrites the original store bytes, Damaged flips one bit in them, and Missing leaves no
  // store file at all.
  enum class Store { Kept, Damaged, Missing };
  const struct {
    const char* name;
    std::string password;
    Store store;
    std::optional<PlatformCall> fault;
    std::string expected;
    bool poisoned_gate;
  } cases[] = {
      {"empty password", "", Store::Kept, {}, "пароль кошелька имеет недопустимую длину", false},
      {"poisoned gate", "", Store::Kept, {}, std::string(kGatePoisonedText), true},
      {"wrong password", "wrong password", Store::Kept, {}, "неверный пароль или повреждённый файл кошелька", false},
      {"damaged store", kPassword, Store::Damaged, {}, "зашифрованное состояние кошелька не прошло проверку", false},
      {"store not testable", kPassword, Store::Kept, PlatformCall::Exists, io_text(EIO), false},
      {"store not creatable", kPassword, Store::Missing, PlatformCall::CreateNew,
       "не удалось создать зашифрованное состояние сканирования", false},
      {"store not replaceable", kPassword, Store::Kept, PlatformCall::Rename,
       "не удалось сохранить диапазон дополнительных адресов", false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Each row starts from a freshly written store, so one row's damage cannot leak into the next.
    std::filesystem::remove(store_path);
    std::vector<std::uint8_t> expected_store = store_bytes;
    // Flipping bit 0x40 of byte 5000 must make the encrypted store fail its check.
    if (row.store == Store::Damaged) expected_store[5000] ^= 0x40;
    if (row.store != Store::Missing) write_bytes(store_path, expected_store);

    std::optional<ScopedFault> fault;
    // The fault is active only during the job and is reset before the checks, so the byte reads
    // below run normally.
    if (row.fault) fault.emplace(*row.fault, EIO, 0, 10);
    const auto outcome =
        create_subaddress_blocking(open_request(row.poisoned_gate ? poisoned : new_gate(), wallet, row.password));
    fault.reset();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), row.expected);
    EXPECT_EQ(read_bytes(wallet), wallet_bytes);
    if (row.store == Store::Missing) {
      EXPECT_FALSE(std::filesystem::exists(store_path));
    } else {
      EXPECT_EQ(read_bytes(store_path), expected_store);
    }
  }

  // Nothing was issued by the failed rewrite: the same index comes next.
  write_bytes(store_path, store_bytes);
  // The store is put back to range {0, 7}. Index 8 then shows that none of the failed rewrites
  // issued anything.
  const auto created = create_subaddress_blocking(open_request(new_gate(), wallet, kPassword));
  ASSERT_TRUE(created) << created.error();
  EXPECT_EQ(created->address_index, 8u);
}

TEST(CreateSubaddress, MissingWalletIsDescribedWithItsPath) {
  ScratchFolder folder;
  const std::string wallet = folder.path("absent.tslw");
  const auto outcome = create_subaddress_blocking(open_request(new_gate(), wallet, kPassword));
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "файл кошелька не найден по пути " + wallet +
                                 " — возможно, он перемещён или удалён. Выберите другой файл или смените кошелёк.");
  // A missing wallet must not cause a store or any other file to be created in the folder.
  EXPECT_TRUE(folder.names().empty());
}

}  // namespace
}  // namespace tessal::commands
