/*
 * Tests seal_note_store and seal_note_store_notes_only, which turn a seed, a network, a list of
 * private notes and an optional subaddress range and scan cursor into sealed bytes. Round trips
 * are opened again through test helpers, and the plaintext is compared with a version-4 layout
 * built apart from the sealer. Two seals of the same input must differ in salt and nonce yet
 * decrypt alike. Refusals are checked in the order the sealer applies them, randomness failures
 * are injected through the platform fault seam, and an oversized note list must fail before
 * anything is allocated.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "allocation_counter.hpp"
#include "note_store_fixtures.hpp"
#include "tessal/core/note_store.hpp"
#include "tessal/platform/fault_injection.hpp"

namespace tessal {
namespace {

using Kind = NoteStoreError::Kind;

const NetworkProfileId kMainnet = NetworkProfileId::mainnet();
// Dereferenced unchecked, so every test here takes layout 4 as known.
const NoteStoreLayout kV4 = *note_store_layout(4);

// Encodes each note in order as a version-4 record through the test helper, giving the expected
// record bytes without the sealing code.
std::vector<std::vector<std::uint8_t>> records_of(const std::vector<PrivateNote>& notes) {
  std::vector<std::vector<std::uint8_t>> records;
  for (const PrivateNote& note : notes) records.push_back(test::record_bytes(note, kV4));
  return records;
}

TEST(SealNoteStore, RoundTrips) {
  struct Case {
    std::size_t count;
    std::optional<SubaddressRange> range;
    std::optional<ScanCursor> cursor;
    std::size_t file_bytes;
  };
  ScanCursor cursor{1'234'567, {}};
  cursor.block_hash.fill(0x9c);
  // The sizes imply 134 fixed bytes plus 224'256 bytes, that is 1024 records of 219 bytes, per
  // block of 1024 notes, with at least one block: 0, 1 and 1024 notes take one block (224'390),
  // 1025 take two (448'646). Range and cursor never change the size.
  const std::vector<Case> cases = {
      {0, std::nullopt, std::nullopt, 224'390},    {0, SubaddressRange{3, 0}, cursor, 224'390},
      {1, std::nullopt, std::nullopt, 224'390},    {1, SubaddressRange{0, 63}, cursor, 224'390},
      {1024, std::nullopt, std::nullopt, 224'390}, {1024, std::nullopt, cursor, 224'390},
      {1025, std::nullopt, std::nullopt, 448'646}, {1025, SubaddressRange{1, 7}, std::nullopt, 448'646},
  };
  const WalletSeed seed = test::fixture_seed();
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.count);
    const auto notes = test::make_notes(kMainnet, test_case.count);
    const auto sealed = seal_note_store(seed, kMainnet, notes, test_case.range, test_case.cursor);
    ASSERT_TRUE(sealed.has_value()) << render(sealed.error());
    EXPECT_EQ(sealed->size(), test_case.file_bytes);
    // Opens with the same seed; notes must come back in the order given, and range and cursor must
    // come back unchanged, including when they are absent.
    const auto opened = test::check_and_open(*sealed, seed);
    ASSERT_TRUE(opened.has_value()) << render(opened.error());
    ASSERT_EQ(opened->notes.size(), notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) ASSERT_TRUE(test::same_note(opened->notes[i], notes[i])) << i;
    EXPECT_EQ(opened->range, test_case.range);
    EXPECT_EQ(opened->cursor, test_case.cursor);
  }
}

// The plaintext inside a sealed store is byte for byte the version-4 layout,
// built here field by field without the sealing code.
TEST(SealNoteStore, WritesTheVersionFourLayout) {
  const WalletSeed seed = test::fixture_seed();
  std::vector<PrivateNote> notes;
  notes.push_back(test::make_note(kMainnet, 10, 0));
  notes.push_back(test::make_note(kMainnet, 11));
  ScanCursor cursor{77, {}};
  cursor.block_hash.fill(0x31);
  const auto sealed = seal_note_store(seed, kMainnet, notes, SubaddressRange{5, 63}, cursor);
  ASSERT_TRUE(sealed.has_value());
  // The file begins with four magic bytes and then the bytes 0 and 4 for the layout version; by
  // the next test, salt and nonce follow at offset 6.
  EXPECT_EQ(std::vector<std::uint8_t>(sealed->begin(), sealed->begin() + 6),
            (std::vector<std::uint8_t>{'T', 'S', 'W', 'S', 0, 4}));

  // Range {5, 63} is stored as account 5 and stored_end 64, one past the last index; the cursor
  // gives height 77 and its block hash.
  test::PlaintextHeader header;
  header.account = 5;
  header.stored_end = 64;
  header.height = 77;
  header.block_hash = cursor.block_hash;
  EXPECT_EQ(test::unseal_raw(*sealed, seed), test::build_plaintext(kV4, records_of(notes), header));

  // With no notes, range or cursor, the plaintext must equal the layout built from an empty record
  // list and the default header.
  const auto empty = seal_note_store_notes_only(seed, kMainnet, {});
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(test::unseal_raw(*empty, seed), test::build_plaintext(kV4, {}));
}

TEST(SealNoteStore, SealingTwiceGivesDifferentFilesWithTheSameContent) {
  const WalletSeed seed = test::fixture_seed();
  const auto notes = test::make_notes(kMainnet, 3);
  const auto first = seal_note_store(seed, kMainnet, notes, SubaddressRange{0, 1}, ScanCursor{5, {}});
  const auto second = seal_note_store(seed, kMainnet, notes, SubaddressRange{0, 1}, ScanCursor{5, {}});
  ASSERT_TRUE(first.has_value() && second.has_value());
  // Bytes 6 to 21 hold the salt and 22 to 33 the nonce; both are drawn fresh on each seal, so the
  // files differ while the decrypted plaintext is identical.
  EXPECT_NE(std::vector<std::uint8_t>(first->begin() + 6, first->begin() + 22),
            std::vector<std::uint8_t>(second->begin() + 6, second->begin() + 22));  // salt
  EXPECT_NE(std::vector<std::uint8_t>(first->begin() + 22, first->begin() + 34),
            std::vector<std::uint8_t>(second->begin() + 22, second->begin() + 34));  // nonce
  EXPECT_EQ(test::unseal_raw(*first, seed), test::unseal_raw(*second, seed));
  // The caller keeps its notes: sealing neither consumes nor wipes them.
  for (std::size_t i = 0; i < notes.size(); ++i)
    EXPECT_TRUE(
        test::same_note(notes[i], test::make_note(kMainnet, static_cast<std::uint32_t>(i),
                                                  i % 2 == 0 ? std::optional<std::uint64_t>(i * 7) : std::nullopt)));
}

// Some cases carry two faults at once to fix which check wins: the range check before the
// duplicate check, and the duplicate check before the network check.
TEST(SealNoteStore, RefusalsInOrder) {
  const WalletSeed seed = test::fixture_seed();
  // Identity lambda, so a case can pass a braced empty list as the note vector.
  auto notes_with = [](std::vector<PrivateNote> notes) { return notes; };
  // The two notes share output number 1 but not the network; the expected DuplicateOutput shows
  // the duplicate check matches them across networks before it looks at the network.
  auto two_same = [] {
    std::vector<PrivateNote> notes;
    notes.push_back(test::make_note(kMainnet, 1));
    notes.push_back(test::make_note(test::other_network(), 1));  // same output, other network
    return notes;
  };
  auto foreign = [] {
    std::vector<PrivateNote> notes = test::make_notes(kMainnet, 2);
    notes.push_back(test::make_note(test::other_network(), 9));
    return notes;
  };
  // Starts from two valid mainnet notes and lets the case alter only the second, so the error
  // comes from that one change.
  auto broken = [](auto change) {
    std::vector<PrivateNote> notes = test::make_notes(kMainnet, 2);
    change(notes[1]);
    return notes;
  };
  struct Case {
    const char* name;
    std::vector<PrivateNote> notes;
    std::optional<SubaddressRange> range;
    std::optional<ScanCursor> cursor;
    NoteStoreError expected;
  };
  std::vector<Case> cases;
  // 64 as the second range value is refused, while 63 is accepted elsewhere, so it must stay
  // within 0 to 63.
  cases.push_back({"range index 64", notes_with({}), SubaddressRange{0, 64}, std::nullopt,
                   NoteStoreError::of(Kind::EncodingInvalid)});
  cases.push_back({"cursor height 2^64 - 1", notes_with({}), std::nullopt, ScanCursor{UINT64_MAX, {}},
                   NoteStoreError::of(Kind::EncodingInvalid)});
  cases.push_back({"range before duplicates", two_same(), SubaddressRange{0, 64}, std::nullopt,
                   NoteStoreError::of(Kind::EncodingInvalid)});
  cases.push_back({"duplicate of another network", two_same(), std::nullopt, std::nullopt,
                   NoteStoreError::of(Kind::DuplicateOutput)});
  cases.push_back({"another network", foreign(), std::nullopt, std::nullopt, NoteStoreError::of(Kind::WrongNetwork)});
  // Notes the reader would refuse are refused here, so no unreadable store is ever written.
  cases.push_back({"amount 0", broken([](PrivateNote& note) { note.amount = 0; }), std::nullopt, std::nullopt,
                   NoteStoreError::opening_invalid(NoteOpeningError::of(NoteOpeningError::Kind::AmountOutOfRange))});
  cases.push_back({"zero blinding factor", broken([](PrivateNote& note) { note.blinding_factor.fill(0); }),
                   std::nullopt, std::nullopt,
                   NoteStoreError::opening_invalid(NoteOpeningError::of(NoteOpeningError::Kind::ZeroBlinding))});
  // Raising the amount without recomputing the commitment leaves the stored commitment stale.
  cases.push_back({"stale commitment", broken([](PrivateNote& note) { note.amount += 1; }), std::nullopt, std::nullopt,
                   NoteStoreError::of(Kind::CommitmentMismatch)});
  cases.push_back({"leaf position 2^64 - 1", broken([](PrivateNote& note) { note.leaf_position = UINT64_MAX; }),
                   std::nullopt, std::nullopt, NoteStoreError::of(Kind::LeafPositionInvalid)});
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    const auto sealed = seal_note_store(seed, kMainnet, test_case.notes, test_case.range, test_case.cursor);
    ASSERT_FALSE(sealed.has_value());
    EXPECT_EQ(sealed.error(), test_case.expected) << render(sealed.error());
  }
}

TEST(SealNoteStore, RandomnessFailureIsReported) {
  const WalletSeed seed = test::fixture_seed();
  const auto notes = test::make_notes(kMainnet, 1);
  for (int skip : {0, 1}) {  // the salt draw, then the nonce draw
    SCOPED_TRACE(skip);
    // The Random call fails with EIO after `skip` successful calls; calls_seen equal to skip + 1
    // shows sealing stops at the failed draw.
    platform::ScopedFault fault(platform::PlatformCall::Random, EIO, skip);
    const auto sealed = seal_note_store_notes_only(seed, kMainnet, notes);
    ASSERT_FALSE(sealed.has_value());
    EXPECT_EQ(sealed.error(), NoteStoreError::of(Kind::RandomnessUnavailable));
    EXPECT_EQ(fault.calls_seen(), skip + 1);
  }
}

TEST(SealNoteStore, TooManyNotesAreRefusedBeforeAnyAllocation) {
  const WalletSeed seed = test::fixture_seed();
  const std::vector<PrivateNote> notes(65'537);  // all alike: only the count is looked at
  {
    // Zero allocations in this scope show the count of 65'537 is refused before any buffer is
    // built; 65'536 is accepted in the full-store test.
    test::AllocationCounter allocations;
    const auto sealed = seal_note_store(seed, kMainnet, notes, std::nullopt, std::nullopt);
    ASSERT_FALSE(sealed.has_value());
    EXPECT_EQ(sealed.error(), NoteStoreError::too_many_records(65'537));
    EXPECT_EQ(allocations.count(), 0u);
  }
  // With a bad range as well, the range error wins, so the range is checked before the record
  // count.
  const auto with_bad_range = seal_note_store(seed, kMainnet, notes, SubaddressRange{0, 64}, std::nullopt);
  ASSERT_FALSE(with_bad_range.has_value());
  EXPECT_EQ(with_bad_range.error(), NoteStoreError::of(Kind::EncodingInvalid));
}

// The one full-size store of the tests: sealed and opened once.
TEST(SealNoteStore, FullStoreOf65536Notes) {
  const WalletSeed seed = test::fixture_seed();
  const auto notes = test::make_notes(kMainnet, 65'536);
  const auto sealed = seal_note_store(seed, kMainnet, notes, SubaddressRange{2, 9}, ScanCursor{42, {}});
  ASSERT_TRUE(sealed.has_value()) << render(sealed.error());
  // 14'352'518 = 134 + 64 × 224'256: 65'536 notes fill exactly 64 blocks of 1024 records.
  EXPECT_EQ(sealed->size(), 14'352'518u);
  const auto opened = test::check_and_open(*sealed, seed);
  ASSERT_TRUE(opened.has_value()) << render(opened.error());
  ASSERT_EQ(opened->notes.size(), 65'536u);
  // Compares the first, second, a middle and the last note instead of all 65'536.
  for (std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{40'000}, std::size_t{65'535}}) {
    EXPECT_TRUE(test::same_note(opened->notes[i], notes[i])) << i;
  }
  EXPECT_EQ(opened->range, std::optional(SubaddressRange{2, 9}));
  EXPECT_EQ(opened->cursor, std::optional(ScanCursor{42, {}}));
}

}  // namespace
}  // namespace tessal
