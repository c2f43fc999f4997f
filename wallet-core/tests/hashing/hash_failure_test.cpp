// Every caller of the domain hash answers a failing libcrypto digest with an
// error value of its own type (none of them may throw or end the process),
// and the next call, with the digest working again, succeeds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/scratch_folder.hpp"
#include "note_store/note_store_fixtures.hpp"
#include "tessal/core/backup_bundle.hpp"
#include "tessal/core/note_store.hpp"
#include "tessal/core/receive_identity.hpp"
#include "tessal/core/wallet_file_ops.hpp"
#include "tessal/core/wallet_files.hpp"
#include "tessal/platform/fault_injection.hpp"

namespace tessal {
namespace {

using platform::PlatformCall;
using platform::ScopedFault;

const NetworkProfileId kMainnet = NetworkProfileId::mainnet();
// Passed as the failure count of each fault, far more than any one case hashes, so every hash
// after the skipped ones fails while the fault is in scope.
constexpr int kEveryCall = 1'000'000;

// What one call gave: "ok", or the name of the hash failure in its own error
// type, or "other" for any other failure.
using Outcome = std::string;

// Reduces any Expected to one of three strings, so that callers with different error types can
// share one table and one comparison; the predicate decides which error of that type counts as the
// hash failure.
template <class Result, class IsHashFailure>
Outcome outcome_of(const Result& result, IsHashFailure is_hash_failure) {
  if (result) return "ok";
  return is_hash_failure(result.error()) ? "hash unavailable" : "other";
}

template <class T>
Outcome of_note_store(const Expected<T, NoteStoreError>& result) {
  return outcome_of(result, [](const NoteStoreError& e) { return e.kind == NoteStoreError::Kind::HashUnavailable; });
}

template <class T>
Outcome of_address(const Expected<T, AddressError>& result) {
  return outcome_of(result, [](const AddressError& e) { return e.kind == AddressError::Kind::HashUnavailable; });
}

// The members are built in declaration order when the fixture is constructed, before any fault is
// in scope, so sealing, deriving and encoding here all see a working digest.
class HashFailure : public ::testing::Test {
 protected:
  WalletSeed seed = test::fixture_seed();
  std::vector<PrivateNote> notes = test::make_notes(kMainnet, 2);
  // The store holds two notes, so opening it hashes at least twice; the "second record" case
  // depends on this.
  std::vector<std::uint8_t> store = seal_note_store_notes_only(seed, kMainnet, notes).value();
  ReceiveIdentity identity = derive_primary_receive_identity(seed, kMainnet, 10, 20).value();
  ShortAddress short_address{identity.address, identity.tag};
  // Text form of the short address, made in advance so the parse case has valid input.
  std::string address_text = encode_short_address(short_address).value();
  test::ScratchFolder folder;
};

TEST_F(HashFailure, EveryCallerReturnsItsErrorAndTheNextCallSucceeds) {
  const std::filesystem::path store_path = folder / "w.tslw.notes-v1";
  test::write_bytes(store_path, store);
  const AddressRecord record = parse_address_record(identity.record).value();
  // Record bytes of the first note in layout 4, sized to fit the fixed-length span that
  // parse_note_record_v4 takes.
  const auto record_bytes = test::record_bytes(notes[0], *note_store_layout(4));

  // Each row names a caller and its skip count. For example, skip 1 with check_and_open lets the
  // first record's hash succeed, so the fault lands on the second record instead.
  const struct {
    const char* caller;
    int skip;  // hashes that succeed before the failing one
    std::function<Outcome()> call;
  } cases[] = {
      {"note_commitment", 0,
       [&] {
         const auto result = note_commitment(kMainnet, 5, notes[0].blinding_factor, notes[0].spend_secret);
         return outcome_of(result, [](DomainHashError e) { return e == DomainHashError::Unavailable; });
       }},
      {"parse_note_record_v4", 0,
       [&] {
         return of_note_store(parse_note_record_v4(std::span<const std::uint8_t, kNoteRecordV4Bytes>(record_bytes),
                                                   kMainnet));
       }},
      {"open_note_store, first record", 0, [&] { return of_note_store(test::check_and_open(store, seed)); }},
      {"open_note_store, second record", 1, [&] { return of_note_store(test::check_and_open(store, seed)); }},
      {"seal_note_store", 1, [&] { return of_note_store(seal_note_store_notes_only(seed, kMainnet, notes)); }},
      {"check_bundled_note_store", 0, [&] { return of_note_store(check_bundled_note_store(seed, kMainnet, store)); }},
      {"create_backup_bundle", 0,
       [&] {
         // A note-store hash failure inside the backup surfaces as a BackupError of kind
         // NoteStore, and the inner note_store field carries the HashUnavailable kind.
         return outcome_of(create_backup_bundle(seed, as_bytes("a long enough password"), kMainnet, store),
                           [](const BackupError& e) {
                             return e.kind == BackupError::Kind::NoteStore &&
                                    e.note_store.kind == NoteStoreError::Kind::HashUnavailable;
                           });
       }},
      {"read_note_store_file", 0,
       [&] {
         // A file read reports the same failure wrapped one level, as a WalletCoreError of kind
         // NoteStore.
         return outcome_of(read_note_store_file(store_path, seed, kMainnet), [](const WalletCoreError& e) {
           return e.kind == WalletCoreError::Kind::NoteStore &&
                  e.note_store.kind == NoteStoreError::Kind::HashUnavailable;
         });
       }},
      {"network_tag", 0, [&] { return of_address(network_tag(kMainnet)); }},
      {"identity_address_and_tag, tag", 1,
       [&] { return of_address(identity_address_and_tag(kMainnet, record.public_key)); }},
      {"encode_short_address", 0, [&] { return of_address(encode_short_address(short_address)); }},
      {"parse_short_address", 0, [&] { return of_address(parse_short_address(address_text)); }},
      {"short_address_matches, address", 1, [&] { return of_address(short_address_matches(short_address, record)); }},
      {"check_address_record", 0,
       [&] { return of_address(check_address_record(record, short_address, kMainnet, 15, 20, std::nullopt)); }},
      {"derive_primary_receive_identity", 0,
       [&] {
         return outcome_of(derive_primary_receive_identity(seed, kMainnet, 10, 20), [](ReceiveIdentityError e) {
           return e.kind == ReceiveIdentityError::Kind::HashUnavailable;
         });
       }},
  };
  // Each row runs twice. The first run is under the fault and must report the hash failure. The
  // second runs after the fault is gone and must succeed, showing the failure was not kept.
  for (const auto& row : cases) {
    {
      ScopedFault failing(PlatformCall::Digest, 0, row.skip, kEveryCall);
      EXPECT_EQ(row.call(), "hash unavailable") << row.caller;
      // If more calls were seen than were skipped, the fault really reached a hash, so the failure
      // did not come from some earlier step.
      EXPECT_GT(failing.calls_seen(), row.skip) << row.caller;
    }
    EXPECT_EQ(row.call(), "ok") << row.caller;
  }
}

// A single failing hash is not remembered: the very next one works.
TEST_F(HashFailure, OneFailedHashLeavesTheNextWorking) {
  // A fault of count 1 fails only the first digest made in this scope.
  ScopedFault once(PlatformCall::Digest, 0, 0, 1);
  EXPECT_FALSE(domain_hash(as_bytes("label"), {}, {}));
  // This still runs inside the fault's scope, so its success shows the single failure was used up
  // and not cached.
  EXPECT_TRUE(domain_hash(as_bytes("label"), {}, {}));
}

}  // namespace
}  // namespace tessal
