/*
 * Tests the outer container of the encrypted note store. It covers the file size of each format
 * version for a slot count, the rounding of a note count up to slots, and the order in which
 * check_note_store_container refuses a byte buffer. It also covers the errors for a moved-from
 * container and for a sealed store that has been flipped, truncated, extended or re-versioned.
 * container_of builds unencrypted buffers for the header and length checks, while the tampering
 * test starts from a real sealed store and expects an exact error for each change.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "note_store_fixtures.hpp"
#include "tessal/core/encrypted_note_store.hpp"
#include "tessal/core/note_store.hpp"

namespace tessal {
namespace {

using Kind = NoteStoreError::Kind;

TEST(NoteStoreContainer, FileSizesOfEveryVersion) {
  struct Row {
    std::uint16_t version;
    std::size_t smallest, largest;
  };
  // Each row fits one formula: a 34-byte container header, the version's plaintext header, slots ×
  // record size, and a 16-byte tag. Version 1 has a 4-byte header and 210-byte records, so 1024
  // slots give 34 + 4 + 215,040 + 16 = 215,094. Version 4 has an 84-byte header and 219-byte
  // records, so 1024 slots give 34 + 84 + 224,256 + 16 = 224,390. Versions 2 and 3 differ from
  // version 1 only in header size, 12 and 84 bytes.
  for (const Row& row : {Row{1, 215'094, 13'762'614}, Row{2, 215'102, 13'762'622}, Row{3, 215'174, 13'762'694},
                         Row{4, 224'390, 14'352'518}}) {
    const NoteStoreLayout layout = *note_store_layout(row.version);
    EXPECT_EQ(note_store_file_bytes(layout, 1024), row.smallest);
    EXPECT_EQ(note_store_file_bytes(layout, 65'536), row.largest);
  }
  // For 2048 version-4 slots, 134 fixed bytes + 2048 × 219 = 448,646.
  EXPECT_EQ(note_store_file_bytes(*note_store_layout(4), 2048), 448'646u);
  // Versions 0 and 5, just outside 1 to 4, have no layout.
  EXPECT_FALSE(note_store_layout(0).has_value());
  EXPECT_FALSE(note_store_layout(5).has_value());
}

TEST(NoteStoreContainer, SlotCountIsTheSmallestMultipleOf1024) {
  // The slot count rounds up to a multiple of 1024 and is never below 1024, so an empty store
  // still has 1024 slots and 1025 notes need 2048.
  const std::vector<std::pair<std::size_t, std::size_t>> cases = {
      {0, 1024}, {1, 1024}, {1024, 1024}, {1025, 2048}, {2048, 2048}, {65'535, 65'536}, {65'536, 65'536}};
  for (const auto& [count, slots] : cases) EXPECT_EQ(note_store_slot_count(count), slots) << count;
}

// Gives a zero-filled buffer with only the magic and the big-endian version at offset 4 written.
// Buffers under 6 bytes stay all zero, and magic = false leaves the first four bytes zero. The
// accepted rows below show that the container check reads only the header and the length, not the
// ciphertext.
std::vector<std::uint8_t> container_of(std::size_t length, std::uint16_t version, bool magic = true) {
  std::vector<std::uint8_t> bytes(length, 0);
  if (length >= 6) {
    if (magic) bytes[0] = 'T', bytes[1] = 'S', bytes[2] = 'W', bytes[3] = 'S';
    store_be16(bytes.data() + 4, version);
  }
  return bytes;
}

TEST(NoteStoreContainer, ChecksInOrder) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::optional<NoteStoreError> expected;  // nothing: accepted
  };
  // The rows fix the check order. A length under 215,094, the smallest store of any version, fails
  // as StoreLengthInvalid, and one over 14,352,518 fails as store_too_large; both come before
  // magic or version are read. Next, a wrong magic gives InvalidRecord, and then an unknown
  // version is refused, including 0x0104, whose low byte alone would read as 4. Only after that
  // must the length be exactly a size of that version. For example, 224,390 + 219 is 1025
  // version-4 slots, and 215,174 is a version-3 size but not a version-4 one.
  const std::vector<Case> cases = {
      {"empty", {}, NoteStoreError::of(Kind::StoreLengthInvalid)},
      {"215,093 bytes, wrong magic", container_of(215'093, 4, false), NoteStoreError::of(Kind::StoreLengthInvalid)},
      {"14,352,519 bytes", container_of(14'352'519, 4), NoteStoreError::store_too_large(14'352'519)},
      {"14,352,519 bytes, wrong magic", container_of(14'352'519, 9, false),
       NoteStoreError::store_too_large(14'352'519)},
      {"wrong magic", container_of(224'390, 4, false), NoteStoreError::of(Kind::InvalidRecord)},
      {"version 0", container_of(224'390, 0), NoteStoreError::unsupported_version(0)},
      {"version 5", container_of(224'390, 5), NoteStoreError::unsupported_version(5)},
      {"version 0x0104", container_of(224'390, 0x0104), NoteStoreError::unsupported_version(0x0104)},
      {"version 4 at 215,174 bytes", container_of(215'174, 4), NoteStoreError::of(Kind::StoreLengthInvalid)},
      {"version 4, one byte short", container_of(224'389, 4), NoteStoreError::of(Kind::StoreLengthInvalid)},
      {"version 4, one byte over", container_of(224'391, 4), NoteStoreError::of(Kind::StoreLengthInvalid)},
      {"version 4, 1025 slots", container_of(224'390 + 219, 4), NoteStoreError::of(Kind::StoreLengthInvalid)},
      {"version 3, 1023 slots", container_of(215'174 - 210, 3), NoteStoreError::of(Kind::StoreLengthInvalid)},
      {"version 1, 1024 slots", container_of(215'094, 1), std::nullopt},
      {"version 2, 1024 slots", container_of(215'102, 2), std::nullopt},
      {"version 3, 1024 slots", container_of(215'174, 3), std::nullopt},
      {"version 4, 1024 slots", container_of(224'390, 4), std::nullopt},
      {"version 4, 2048 slots", container_of(448'646, 4), std::nullopt},
      {"version 4, 65,536 slots", container_of(14'352'518, 4), std::nullopt},
      {"version 1, 65,536 slots", container_of(13'762'614, 1), std::nullopt},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    const auto result = check_note_store_container(test_case.bytes);
    // An accepted container must hold the same bytes as the input in a buffer of its own, so the
    // caller's vector may change or go away afterwards.
    if (!test_case.expected) {
      ASSERT_TRUE(result.has_value());
      EXPECT_TRUE(
          std::equal(result->bytes().begin(), result->bytes().end(), test_case.bytes.begin(), test_case.bytes.end()));
      EXPECT_NE(result->bytes().data(), test_case.bytes.data());  // a private copy
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), *test_case.expected);
    }
  }
}

TEST(NoteStoreContainer, MovedFromContainerIsRefusedNotRead) {
  auto container = check_note_store_container(container_of(224'390, 4));
  ASSERT_TRUE(container.has_value());
  const NoteStoreContainer taken = std::move(*container);
  EXPECT_EQ(taken.version(), 4);
  // Moving out of the container leaves the source reporting version 0, so opening it fails as an
  // unsupported version rather than reading its contents.
  const auto opened = open_note_store(*container, test::fixture_seed(), NetworkProfileId::mainnet());
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(), NoteStoreError::unsupported_version(0));
}

// Each row changes a sealed store the way damage or an attacker would and
// names the exact error that reading it must give.
TEST(NoteStoreContainer, TamperedStoresAreRefused) {
  const WalletSeed seed = test::fixture_seed();
  const auto notes = test::make_notes(NetworkProfileId::mainnet(), 3);
  const auto sealed = seal_note_store(seed, NetworkProfileId::mainnet(), notes, SubaddressRange{0, 2}, std::nullopt);
  ASSERT_TRUE(sealed.has_value());
  const std::vector<std::uint8_t>& good = *sealed;
  // The untouched store must open, so each failure below is caused by its one change alone.
  ASSERT_TRUE(test::check_and_open(good, seed).has_value());

  // Each helper copies the good store and changes one thing: it flips the low bit of one byte,
  // rewrites the big-endian version at offset 4, keeps only a prefix, or appends zero bytes.
  auto flipped = [&good](std::size_t index) {
    auto bytes = good;
    bytes[index] ^= 0x01;
    return bytes;
  };
  auto with_version = [&good](std::uint16_t version) {
    auto bytes = good;
    store_be16(bytes.data() + 4, version);
    return bytes;
  };
  auto truncated = [&good](std::size_t length) {
    return std::vector<std::uint8_t>(good.begin(), good.begin() + length);
  };
  auto extended = [&good](std::size_t extra) {
    auto bytes = good;
    bytes.resize(bytes.size() + extra, 0);
    return bytes;
  };

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    NoteStoreError expected;
  };
  const auto authentication = NoteStoreError::of(Kind::AuthenticationFailed);
  const auto length = NoteStoreError::of(Kind::StoreLengthInvalid);
  // Offsets follow the container: magic at 0 to 3, version at 4 and 5, a 16-byte salt at 6 to 21,
  // a 12-byte nonce at 22 to 33, ciphertext from 34, and the 16-byte tag at the end. A flip in the
  // salt, nonce, ciphertext or tag surfaces as AuthenticationFailed. A version 1 or 3 header on
  // this 224,390-byte version-4 file fails on length, because that is no size of those layouts.
  // Cutting one 219-byte record leaves 1023 slots, which is also a wrong length.
  const std::vector<Case> cases = {
      {"magic", flipped(0), NoteStoreError::of(Kind::InvalidRecord)},
      {"version 5", with_version(5), NoteStoreError::unsupported_version(5)},
      {"version 0", with_version(0), NoteStoreError::unsupported_version(0)},
      {"version 3 (sizes of another layout)", with_version(3), length},
      {"version 1 (sizes of another layout)", with_version(1), length},
      {"salt first byte", flipped(6), authentication},
      {"salt last byte", flipped(21), authentication},
      {"nonce first byte", flipped(22), authentication},
      {"nonce last byte", flipped(33), authentication},
      {"ciphertext header", flipped(34), authentication},
      {"ciphertext padding", flipped(good.size() - 17), authentication},
      {"tag first byte", flipped(good.size() - 16), authentication},
      {"tag last byte", flipped(good.size() - 1), authentication},
      {"truncated by one byte", truncated(good.size() - 1), length},
      {"truncated by the tag", truncated(good.size() - 16), length},
      {"truncated by one record", truncated(good.size() - 219), length},
      {"truncated below the smallest store", truncated(215'093), length},
      {"header only", truncated(34), length},
      {"one byte appended", extended(1), length},
      {"one record appended", extended(219), length},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    const auto result = test::check_and_open(test_case.bytes, seed);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), test_case.expected);
  }

  // The same file under a seed filled with 0x5b instead of 0x5a derives another key, so the tag
  // check fails just as it does for tampering.
  const auto other_seed = test::check_and_open(good, test::fixture_seed(0x5b));
  ASSERT_FALSE(other_seed.has_value());
  EXPECT_EQ(other_seed.error(), authentication);
}

}  // namespace
}  // namespace tessal
