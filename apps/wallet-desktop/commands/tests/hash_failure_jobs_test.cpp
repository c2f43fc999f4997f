// A libcrypto digest that fails while a job hashes (the notes of a backup
// bundle, a short address's checksum) is answered with its own text, not
// taken for a wrong password or a damaged file, and changes nothing on disk.
#include <gtest/gtest.h>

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

// Passed as the last ScopedFault argument so the digest keeps failing for the whole scope, not
// just for its first call.
constexpr int kEveryCall = 1'000'000;

// The bundle is written from a wallet with two notes, so the reopen after the fault can check that
// count.
TEST(HashFailureJobs, OpeningABundleWhoseNotesCannotBeHashedSaysSoAndWritesNothing) {
  ScratchFolder folder;
  const std::string source = folder.path("source.tslw");
  const WalletSeed seed = make_wallet(source);
  write_note_store(source, seed, 2, std::nullopt, std::nullopt);
  const std::string bundle = folder.path("bundle.tslw");
  ASSERT_TRUE(write_backup_bundle_file(source, note_store_path(source), bundle, as_bytes(kPassword), kMainnet));
  const auto before = read_bytes(bundle);
  const GateHandle gate = new_gate();

  {
    // While this scope lives, each libcrypto digest the open job makes fails.
    ScopedFault failing(PlatformCall::Digest, 0, 0, kEveryCall);
    auto outcome = open_wallet_blocking(open_request(gate, bundle, kPassword));
    ASSERT_FALSE(outcome);
    // The job reports the hash failure with its own text rather than a password or file-damage
    // message.
    EXPECT_EQ(outcome.error(), kHashUnavailableText);
  }
  // The bundle's bytes match the snapshot taken before the failed open, so the job wrote nothing
  // into it.
  EXPECT_EQ(read_bytes(bundle), before);
  // No note store was extracted beside the bundle, even though the bundle carries one.
  EXPECT_FALSE(std::filesystem::exists(note_store_path(bundle)));

  // The same gate is reused once the fault is gone, which shows the digest failure did not poison
  // it; the open succeeds with the two notes written above.
  auto again = open_wallet_blocking(open_request(gate, bundle, kPassword));
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->note_count, 2u);
}

TEST(HashFailureJobs, VerifyingARecordWhenTheChecksumCannotBeHashedSaysSo) {
  ScratchFolder folder;
  const WalletSeed seed = generate_wallet_seed().value();
  const std::uint64_t now = current_unix_seconds().value();
  // The record is valid from now for 2'592'000 seconds, which is 30 days of 86'400 seconds.
  const auto identity = derive_primary_receive_identity(seed, kMainnet, now, now + 2'592'000).value();
  const std::string address = receive_identity_short_address(identity).value();
  const std::string path = folder.path("r.tslr");
  write_bytes(path, std::vector<std::uint8_t>(identity.record.begin(), identity.record.end()));

  {
    // Every digest fails, including the one for the short address's checksum.
    ScopedFault failing(PlatformCall::Digest, 0, 0, kEveryCall);
    auto outcome = verify_recipient_address_record_blocking(address, path);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), kHashUnavailableText);
  }
  // Without the fault, the same address and record file verify, so the record written above was
  // sound.
  EXPECT_TRUE(verify_recipient_address_record_blocking(address, path));
}

}  // namespace
}  // namespace tessal::commands
