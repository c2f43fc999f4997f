/*
 * Tests the jobs that save a receive-address record to a file and verify a recipient's address
 * against one: a valid record round-trips and an existing file is never overwritten, each refusal
 * gives its own text and leaves the folder empty, and verification keeps to the file it opened
 * even when the name is swapped or the file resized meanwhile. Platform call failures are forced
 * with ScopedFault and mid-call changes with ScopedCallAction.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "tessal/commands/error_texts.hpp"
#include "tessal/commands/jobs.hpp"
#include "tessal/commands/unix_clock.hpp"
#include "tessal/platform/fault_injection.hpp"
#include "workflow_files.hpp"

namespace tessal::commands {
namespace {

using namespace workflow_test;
using platform::PlatformCall;
using platform::ScopedFault;
using Bytes = std::vector<std::uint8_t>;

// Expected error texts; the jobs must answer these exactly.
constexpr const char* kWrongSize = "файл адресной записи имеет неверный размер";
constexpr const char* kBadAddress = "короткий адрес повреждён или имеет неверный формат";
constexpr const char* kSaveRefused = "подпись, сеть или срок действия записи не прошли проверку";
constexpr const char* kVerifyRefused = "подпись, сеть, срок или привязка записи к адресу не прошли проверку";

struct SignedRecord {
  std::string address;
  Bytes record;
};

// The mainnet profile with one bit of its first byte flipped, so records signed for it fail the
// network check.
NetworkProfileId other_network() {
  NetworkProfileId network = kMainnet;
  network.bytes[0] ^= 0x01;
  return network;
}

// Signs a primary-address record with the given sequence and expiry and returns its short address
// with the record bytes; throws if derivation fails, so SetUp stops.
SignedRecord primary_record(const WalletSeed& seed, const NetworkProfileId& network, std::uint64_t sequence,
                            std::uint64_t expiry) {
  const auto identity = derive_primary_receive_identity(seed, network, sequence, expiry);
  if (!identity) throw std::runtime_error("no identity");
  return {receive_identity_short_address(*identity).value(), Bytes(identity->record.begin(), identity->record.end())};
}

// Records of one wallet signed now, and the ways a record can be wrong.
class AddressRecordJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    seed_ = std::move(generate_wallet_seed().value());
    now_ = current_unix_seconds().value();
    // 2'592'000 seconds is thirty days; fresh_ lasts exactly that, too_long_ one hour more, and
    // expired_ ended one second before now.
    fresh_ = primary_record(seed_, kMainnet, now_, now_ + 2'592'000);
    // Sub-address 1 of account 0 of the same seed: an address of this wallet that fresh_'s record
    // does not belong to.
    const auto sub = derive_subaddress_receive_identity(seed_, kMainnet, 0, 1, now_, now_ + 2'592'000).value();
    other_address_ = receive_identity_short_address(sub).value();
    other_network_ = primary_record(seed_, other_network(), now_, now_ + 2'592'000);
    expired_ = primary_record(seed_, kMainnet, now_ - 100, now_ - 1);
    too_long_ = primary_record(seed_, kMainnet, now_, now_ + 2'592'000 + 3'600);
  }

  // Each test gets its own folder, so names() lists only what the jobs left.
  ScratchFolder folder_;
  WalletSeed seed_;
  std::uint64_t now_ = 0;
  SignedRecord fresh_, other_network_, expired_, too_long_;
  std::string other_address_;
};

TEST_F(AddressRecordJobs, SavedRecordVerifiesAndIsNeverReplaced) {
  const std::string path = folder_.path("me.tslr");
  ASSERT_TRUE(save_receive_address_record_blocking({fresh_.record, fresh_.address, path}));
  EXPECT_EQ(read_bytes(path), fresh_.record);
  // Only the record's name is left: no temporary file remains beside it.
  EXPECT_EQ(folder_.names(), std::vector<std::string>{"me.tslr"});

  const auto verified = verify_recipient_address_record_blocking(fresh_.address, path);
  ASSERT_TRUE(verified) << verified.error();
  EXPECT_EQ(verified->sequence, now_);
  EXPECT_EQ(verified->expires_at_unix_seconds, now_ + 2'592'000);
  EXPECT_EQ(verified->network_profile_version, 3);

  const auto again = save_receive_address_record_blocking({expired_.record, expired_.address, path});
  ASSERT_FALSE(again);  // an expired record is refused before any file work
  EXPECT_EQ(again.error(), kSaveRefused);
  const auto twice = save_receive_address_record_blocking({fresh_.record, fresh_.address, path});
  ASSERT_FALSE(twice);
  // A second save to the same path is refused with the taken-path text, and the first record's
  // bytes stay.
  EXPECT_EQ(twice.error(), "Файл уже существует: " + path + ". Выберите другое имя.");
  EXPECT_EQ(read_bytes(path), fresh_.record);
}

TEST_F(AddressRecordJobs, SaveRefusalsWriteNothing) {
  const std::string path = folder_.path("out.tslr");
  Bytes short_record(fresh_.record.begin(), fresh_.record.end() - 1);
  Bytes long_record = fresh_.record;
  long_record.push_back(0);
  // Rows pair an input and an optional forced platform fault with the exact text expected; the
  // short and long records are the valid one with one byte removed or added.
  const struct {
    const char* name;
    Bytes record;
    std::string address;
    std::string path;
    std::optional<PlatformCall> fault;
    std::string expected;
  } cases[] = {
      {"8840 bytes", short_record, fresh_.address, path, {}, kWrongSize},
      {"8842 bytes", long_record, fresh_.address, path, {}, kWrongSize},
      {"empty", {}, "", path, {}, kWrongSize},
      {"damaged address", fresh_.record, fresh_.address.substr(0, 79) + "!", path, {}, kBadAddress},
      {"another address", fresh_.record, other_address_, path, {}, kSaveRefused},
      {"another network", other_network_.record, other_network_.address, path, {}, kSaveRefused},
      {"expired", expired_.record, expired_.address, path, {}, kSaveRefused},
      {"beyond thirty days", too_long_.record, too_long_.address, path, {}, kSaveRefused},
      {"missing folder", fresh_.record, fresh_.address, folder_.path("absent/out.tslr"), {},
       describe_write_error(folder_.path("absent/out.tslr"), platform::io_error_from_os_code(ENOENT))},
      {"write fails", fresh_.record, fresh_.address, path, PlatformCall::Write,
       describe_write_error(path, platform::io_error_from_os_code(EIO))},
      {"flush fails", fresh_.record, fresh_.address, path, PlatformCall::Flush,
       describe_write_error(path, platform::io_error_from_os_code(EIO))},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::optional<ScopedFault> fault;
    // Only rows that name a call get a fault, making that call fail with EIO; it is ended right
    // after the job, before the folder is inspected.
    if (row.fault) fault.emplace(*row.fault, EIO, 0, 10);
    const auto outcome = save_receive_address_record_blocking({row.record, row.address, row.path});
    fault.reset();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), row.expected);
    EXPECT_TRUE(folder_.names().empty());  // no record, no temporary file
  }
  // A folder that cannot be confirmed does not undo a flushed, complete record.
  ScopedFault folder_sync(PlatformCall::SyncDirectory, EIO, 0, 10);
  // Only the folder flush fails here, after the complete record is in place under its name, so the
  // save succeeds.
  EXPECT_TRUE(save_receive_address_record_blocking({fresh_.record, fresh_.address, path}));
  EXPECT_EQ(read_bytes(path), fresh_.record);
}

TEST_F(AddressRecordJobs, VerifyRefusalsAnswerTheirText) {
  // Writes a file under the scratch folder and returns its path, so a row can create its file
  // while the table is built.
  const auto file_of = [&](const std::string& name, const Bytes& bytes) {
    write_bytes(folder_.path(name), bytes);
    return folder_.path(name);
  };
  Bytes long_record = fresh_.record;
  long_record.push_back(0);
  const std::string missing = folder_.path("absent.tslr");
  const std::string valid = file_of("valid.tslr", fresh_.record);
  // Rows are built in order, so net.tslr exists before the row that verifies our own address
  // against it; the read and size faults hit a valid file.
  const struct {
    const char* name;
    std::string address;
    std::string path;
    std::optional<PlatformCall> fault;
    std::string expected;
  } cases[] = {
      {"damaged address", "tsl2:" + std::string(75, 'A'), valid, {}, kBadAddress},
      {"missing file", fresh_.address, missing, {},
       describe_write_error(missing, platform::io_error_from_os_code(ENOENT))},
      {"8842 bytes", fresh_.address, file_of("long.tslr", long_record), {}, kWrongSize},
      {"8840 bytes", fresh_.address, file_of("short.tslr", Bytes(fresh_.record.begin(), fresh_.record.end() - 1)), {},
       kWrongSize},
      {"another address", other_address_, valid, {}, kVerifyRefused},
      {"another network", other_network_.address, file_of("net.tslr", other_network_.record), {}, kVerifyRefused},
      {"another network, our address", fresh_.address, folder_.path("net.tslr"), {}, kVerifyRefused},
      {"expired", expired_.address, file_of("old.tslr", expired_.record), {}, kVerifyRefused},
      {"beyond thirty days", too_long_.address, file_of("far.tslr", too_long_.record), {}, kVerifyRefused},
      {"read fails", fresh_.address, valid, PlatformCall::Read,
       describe_write_error(valid, platform::io_error_from_os_code(EIO))},
      {"size fails", fresh_.address, valid, PlatformCall::Size,
       describe_write_error(valid, platform::io_error_from_os_code(EIO))},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::optional<ScopedFault> fault;
    if (row.fault) fault.emplace(*row.fault, EIO, 0, 10);
    const auto outcome = verify_recipient_address_record_blocking(row.address, row.path);
    fault.reset();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), row.expected);
  }
}

TEST_F(AddressRecordJobs, VerifyMeasuresAndReadsTheFileItOpened) {
  const std::string path = folder_.path("friend.tslr");
  const std::string other = folder_.path("other.tslr");
  Bytes long_record = fresh_.record;
  long_record.push_back(0);
  {
    // Another file takes the name once the record is open: the answer is the
    // opened record's.
    write_bytes(path, fresh_.record);
    write_bytes(other, long_record);
    // When the job asks for the size, the name is swapped to a file one byte too long; the job
    // must still judge the record it had opened.
    platform::ScopedCallAction replace(PlatformCall::Size, [&] { std::filesystem::rename(other, path); });
    const auto verified = verify_recipient_address_record_blocking(fresh_.address, path);
    EXPECT_EQ(replace.calls_seen(), 1);
    ASSERT_TRUE(verified) << verified.error();
    EXPECT_EQ(verified->sequence, now_);
    // The name now holds the long file, proving the swap happened.
    EXPECT_EQ(read_bytes(path), long_record);
  }
  // The opened file itself shrinks or grows after its size was taken.
  for (const std::uintmax_t changed_size : {std::uintmax_t{8000}, std::uintmax_t{8842}}) {
    SCOPED_TRACE(changed_size);
    write_bytes(path, fresh_.record);
    platform::ScopedCallAction change(PlatformCall::Read, [&] { std::filesystem::resize_file(path, changed_size); });
    const auto outcome = verify_recipient_address_record_blocking(fresh_.address, path);
    // At least one read happens, so the resize lands mid-verification.
    EXPECT_GE(change.calls_seen(), 1);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "файл адресной записи изменился во время чтения");
  }
}

TEST(AddressRecordPath, AWalletPathIsRefusedBeforeAnyRecordJob) {
  // A .tslw path fails the record rule even though it is absolute.
  const auto refused = validate_address_record_path("/home/user/wallet.tslw");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "выберите абсолютный путь с расширением .tslr");
  // The extension test ignores case: .TSLR is accepted.
  EXPECT_TRUE(validate_address_record_path("/home/user/friend.TSLR"));
}

}  // namespace
}  // namespace tessal::commands
