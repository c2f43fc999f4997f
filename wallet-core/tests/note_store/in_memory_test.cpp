/*
 * Tests the in-memory note store made by build_note_store and extended by note_store_add_notes.
 * Notes keep their insertion order and are keyed by output id plus index. Duplicates and notes of
 * another network are refused, and a refused batch leaves the store exactly as it was. The store
 * holds at most 65,536 notes. The file also checks that wipe_note_slice and moving a note zero the
 * secrets while keeping the identifying fields.
 */
#include <gtest/gtest.h>

#include <vector>

#include "note_store_fixtures.hpp"
#include "tessal/core/note_store.hpp"

namespace tessal {
namespace {

using BuildKind = NoteStoreBuildError::Kind;

const NetworkProfileId kMainnet = NetworkProfileId::mainnet();

// The in-memory store looks only at network and output; these need no commitment.
PrivateNote plain_note(std::uint32_t id, std::uint32_t index = 0, const NetworkProfileId& network = kMainnet) {
  // The output id holds `id` big-endian in its first four bytes and the amount is id + 1, so notes
  // from different ids differ in both key and value.
  PrivateNote note;
  note.network = network;
  store_be32(note.output_id.data(), id);
  note.output_index = index;
  note.amount = id + 1;
  note.blinding_factor.fill(0x0b);
  return note;
}

std::vector<PrivateNote> plain_notes(std::uint32_t first, std::uint32_t count) {
  std::vector<PrivateNote> notes;
  notes.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) notes.push_back(plain_note(first + i));
  return notes;
}

// Moves each argument into the vector in order through a fold expression, avoiding an initializer
// list, whose elements could only be copied.
template <class... Notes>
std::vector<PrivateNote> list(Notes&&... notes) {
  std::vector<PrivateNote> result;
  (result.push_back(std::move(notes)), ...);
  return result;
}

TEST(NoteStore, BuildKeepsOrderAndAddsLater) {
  // Note 1 at index 0 and note 1 at index 1 share an output id but are distinct outputs. All three
  // keep their given order, and a store built from notes alone has no range or cursor.
  auto store = build_note_store(kMainnet, list(plain_note(3), plain_note(1), plain_note(1, 1)));
  ASSERT_TRUE(store.has_value());
  EXPECT_EQ(store->network(), kMainnet);
  EXPECT_FALSE(store->range.has_value());
  EXPECT_FALSE(store->cursor.has_value());
  ASSERT_EQ(store->size(), 3u);
  EXPECT_EQ(store->notes()[0].output_id, plain_note(3).output_id);
  EXPECT_EQ(store->notes()[2].output_index, 1u);
  EXPECT_TRUE(store->contains(OutputKey{plain_note(1).output_id, 1}));

  // An empty batch succeeds and reports zero. A successful batch returns how many notes it added
  // and appends them after the existing ones.
  EXPECT_EQ(note_store_add_notes(*store, {}), std::size_t{0});
  EXPECT_EQ(note_store_add_notes(*store, list(plain_note(4), plain_note(5))), std::size_t{2});
  ASSERT_EQ(store->size(), 5u);
  EXPECT_EQ(store->notes()[4].output_id, plain_note(5).output_id);
  EXPECT_TRUE(store->notes()[4].amount == 6);  // moved in with its secrets
}

TEST(NoteStore, RefusedAdditionsLeaveTheStoreUnchanged) {
  struct Case {
    const char* name;
    std::vector<PrivateNote> notes;
    BuildKind expected;
  };
  std::vector<Case> cases;
  cases.push_back({"already in the store", list(plain_note(7), plain_note(2)), BuildKind::DuplicateOutput});
  cases.push_back(
      {"twice among the new", list(plain_note(7), plain_note(8), plain_note(7)), BuildKind::DuplicateOutput});
  cases.push_back(
      {"another network", list(plain_note(7), plain_note(9, 0, test::other_network())), BuildKind::WrongNetwork});
  // Note 2 appears twice before the foreign note, yet the result is WrongNetwork, so the whole
  // batch is checked for network before duplicates.
  cases.push_back({"network before duplicates",
                   list(plain_note(2), plain_note(2), plain_note(9, 0, test::other_network())),
                   BuildKind::WrongNetwork});
  auto store = build_note_store(kMainnet, list(plain_note(1), plain_note(2)));
  ASSERT_TRUE(store.has_value());
  // Every case runs against the same store holding notes 1 and 2. After each refusal it must still
  // hold two notes and no note 7, so even the valid leading notes of a refused batch were not
  // kept.
  for (Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    const auto added = note_store_add_notes(*store, std::move(test_case.notes));
    ASSERT_FALSE(added.has_value());
    EXPECT_EQ(added.error().kind, test_case.expected);
    ASSERT_EQ(store->size(), 2u);
    EXPECT_FALSE(store->contains(OutputKey{plain_note(7).output_id, 0}));
  }
  const auto refused_build = build_note_store(kMainnet, list(plain_note(1), plain_note(1)));
  ASSERT_FALSE(refused_build.has_value());
  EXPECT_EQ(refused_build.error().kind, BuildKind::DuplicateOutput);
}

TEST(NoteStore, AtMost65536Notes) {
  // Adding 537 notes to 65,000 would give 65,537. The error carries the maximum, 65,536, and the
  // store stays at 65,000. Adding 536 instead fills it exactly, after which one more note is
  // refused.
  auto store = build_note_store(kMainnet, plain_notes(0, 65'000));
  ASSERT_TRUE(store.has_value());
  const auto refused = note_store_add_notes(*store, plain_notes(65'000, 537));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), (NoteStoreBuildError{BuildKind::TooManyRecords, 65'536}));
  EXPECT_EQ(store->size(), 65'000u);
  EXPECT_FALSE(store->contains(OutputKey{plain_note(65'000).output_id, 0}));

  EXPECT_EQ(note_store_add_notes(*store, plain_notes(65'000, 536)), std::size_t{536});
  EXPECT_EQ(store->size(), 65'536u);
  const auto full = note_store_add_notes(*store, plain_notes(70'000, 1));
  ASSERT_FALSE(full.has_value());
  EXPECT_EQ(full.error().kind, BuildKind::TooManyRecords);
}

TEST(NoteStore, WipeNoteSliceZerosTheSecretsOnly) {
  auto notes = list(test::make_note(kMainnet, 1, 4), test::make_note(kMainnet, 2));
  // Note 1 is made with leaf position 4. Wiping zeros the amount, blinding factor and spend secret
  // but keeps the output id and leaf position.
  wipe_note_slice(notes);
  for (const PrivateNote& note : notes) {
    EXPECT_TRUE(note.amount == 0);
    EXPECT_EQ(note.blinding_factor, (std::array<std::uint8_t, 32>{}));
    EXPECT_EQ(note.spend_secret, (std::array<std::uint8_t, 32>{}));
  }
  EXPECT_EQ(notes[0].output_id, test::make_note(kMainnet, 1).output_id);
  EXPECT_EQ(notes[0].leaf_position, std::optional<std::uint64_t>(4));

  PrivateNote source = test::make_note(kMainnet, 3);
  const PrivateNote moved(std::move(source));
  EXPECT_TRUE(moved.amount == test::make_note(kMainnet, 3).amount);
  EXPECT_TRUE(source.amount == 0);  // NOLINT(bugprone-use-after-move): a move wipes the source
  EXPECT_EQ(source.spend_secret, (std::array<std::uint8_t, 32>{}));
}

}  // namespace
}  // namespace tessal
