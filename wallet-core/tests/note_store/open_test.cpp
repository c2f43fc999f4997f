/*
 * Tests opening stores whose plaintexts are written by the fixtures and sealed with seal_raw, so
 * the library's reader is checked against an independent encoding of each format version. The
 * tests cover opening every version with its notes, range and cursor, and the notes-only reader.
 * They also cover the order of the plaintext checks with the exact error for each, the decoding of
 * the range and cursor fields, and the store key recomputed with OpenSSL's HMAC.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <optional>
#include <vector>

#include "note_store_fixtures.hpp"
#include "tessal/core/encrypted_note_store.hpp"
#include "test_support.hpp"

namespace tessal {
namespace {

using Kind = NoteStoreError::Kind;
using test::build_plaintext;
using test::make_note;
using test::record_bytes;
using test::seal_raw;

const NetworkProfileId kMainnet = NetworkProfileId::mainnet();
const NoteStoreLayout kV1 = *note_store_layout(1);
const NoteStoreLayout kV2 = *note_store_layout(2);
const NoteStoreLayout kV3 = *note_store_layout(3);
const NoteStoreLayout kV4 = *note_store_layout(4);

// Seals the plaintext under the fixture seed as a file of the layout's version and runs it through
// both the container check and the open, so each case exercises the full read path.
Expected<OpenedNoteStore, NoteStoreError> open_plaintext(const NoteStoreLayout& layout,
                                                         const std::vector<std::uint8_t>& plaintext,
                                                         const NetworkProfileId& network = kMainnet) {
  const WalletSeed seed = test::fixture_seed();
  return test::check_and_open(seal_raw(layout.version, plaintext, seed), seed, network);
}

// Stores written by earlier versions of the wallet open with their notes, and
// with the range and cursor where the version carries them.
TEST(OpenNoteStore, OlderVersionsOpen) {
  struct Case {
    NoteStoreLayout layout;
    bool has_range, has_cursor;
  };
  test::PlaintextHeader header;
  header.account = 2;
  header.stored_end = 5;
  header.height = 812'345;
  header.block_hash.fill(0xc3);
  // The same header goes to every version. Version 1 stores none of it, version 2 stores only
  // account and stored_end, and versions 3 and 4 also store the cursor.
  for (const Case& test_case :
       {Case{kV1, false, false}, Case{kV2, true, false}, Case{kV3, true, true}, Case{kV4, true, true}}) {
    SCOPED_TRACE(test_case.layout.version);
    std::vector<PrivateNote> notes;
    // Only version-4 records carry a leaf position, so note 40 gets one only there; an older
    // version would drop it and same_note would fail.
    notes.push_back(
        make_note(kMainnet, 40, test_case.layout.version == 4 ? std::optional<std::uint64_t>(9) : std::nullopt));
    notes.push_back(make_note(kMainnet, 41));
    const auto plaintext = build_plaintext(
        test_case.layout, {record_bytes(notes[0], test_case.layout), record_bytes(notes[1], test_case.layout)}, header);
    const auto opened = open_plaintext(test_case.layout, plaintext);
    ASSERT_TRUE(opened.has_value()) << render(opened.error());
    ASSERT_EQ(opened->notes.size(), 2u);
    EXPECT_TRUE(test::same_note(opened->notes[0], notes[0]));
    EXPECT_TRUE(test::same_note(opened->notes[1], notes[1]));
    // stored_end is one past the highest index, so account 2 with stored_end 5 reads back as the
    // range {2, 4}.
    EXPECT_EQ(opened->range, test_case.has_range ? std::optional(SubaddressRange{2, 4}) : std::nullopt);
    EXPECT_EQ(opened->cursor,
              test_case.has_cursor ? std::optional(ScanCursor{812'345, header.block_hash}) : std::nullopt);
  }
}

TEST(OpenNoteStore, NotesOnlyDropsRangeAndCursor) {
  test::PlaintextHeader header;
  header.stored_end = 1;
  header.height = 3;
  const WalletSeed seed = test::fixture_seed();
  const auto file = seal_raw(4, build_plaintext(kV4, {record_bytes(make_note(kMainnet, 1), kV4)}, header), seed);
  const auto container = check_note_store_container(file);
  ASSERT_TRUE(container.has_value());
  // The notes-only reader returns just the notes, even from a store that has a range and a cursor.
  const auto notes = open_note_store_notes_only(*container, seed, kMainnet);
  ASSERT_TRUE(notes.has_value());
  ASSERT_EQ(notes->size(), 1u);
  EXPECT_TRUE(test::same_note((*notes)[0], make_note(kMainnet, 1)));
}

std::vector<std::uint8_t> changed(std::vector<std::uint8_t> bytes, std::size_t offset, std::uint8_t value) {
  bytes.at(offset) = value;
  return bytes;
}

std::vector<std::uint8_t> with_be64(std::vector<std::uint8_t> bytes, std::size_t offset, std::uint64_t value) {
  store_be64(bytes.data() + offset, value);
  return bytes;
}

TEST(OpenNoteStore, PlaintextChecksInOrder) {
  const auto note = [](std::uint32_t serial) { return make_note(kMainnet, serial); };
  const auto v4_record = [&note](std::uint32_t serial) { return record_bytes(note(serial), kV4); };
  // 1025 records need 2048 slots, the first count past one block of 1024.
  std::vector<std::vector<std::uint8_t>> records_1025;
  for (std::uint32_t i = 0; i < 1025; ++i) records_1025.push_back(v4_record(i));

  test::PlaintextHeader foreign;
  foreign.network = test::other_network();
  // This note has note 1's output id but the next index and its own commitment, so it is a
  // separate output rather than a duplicate.
  PrivateNote same_id_other_index = note(1);
  same_id_other_index.output_index += 1;
  same_id_other_index.commitment = note_commitment(
      kMainnet, same_id_other_index.amount, same_id_other_index.blinding_factor, same_id_other_index.spend_secret).value();
  PrivateNote foreign_note = make_note(test::other_network(), 5);
  PrivateNote wrong_commitment = note(6);
  wrong_commitment.commitment = note(7).commitment;
  auto amount_zero = v4_record(8);
  std::fill(amount_zero.begin() + 130, amount_zero.begin() + 146, 0);  // the opening's amount field
  // v4_empty has a count of 0 and 1024 zero slots. The padding rows change one byte. Offset 84 +
  // 219 × 500 + 3 lies inside slot 500, after the 84-byte header. Offset 4 + 210 × 1024 − 1 is the
  // last byte of a version-1 plaintext, whose header is only the 4-byte count. Offset 84 + 219 is
  // the first byte after a single record.
  const auto v4_empty = build_plaintext(kV4, {});

  struct Case {
    const char* name;
    NoteStoreLayout layout;
    std::vector<std::uint8_t> plaintext;
    std::optional<NoteStoreError> expected;  // nothing: opens
  };
  // The count must fit the slots, and the slots must be the smallest number for that count, so 0
  // or 1024 records in 2048 slots are refused. Padding is checked before the store network, the
  // store network before any record, a record's opening (magic at 124, version low byte at 129)
  // before its network, and records before the range fields. Byte 123 is the commitment's last
  // byte. Bytes 210 and 218 hold the leaf position and its flag; a flag other than 0 or 1, or flag
  // 0 with a non-zero position, is an encoding error.
  const std::vector<Case> cases = {
      {"empty store", kV4, v4_empty, std::nullopt},
      {"1025 records in 2048 slots", kV4, build_plaintext(kV4, records_1025), std::nullopt},
      {"1025 records in 1024 slots", kV4, build_plaintext(kV4, {}, {}, 1024, 1025),
       NoteStoreError::of(Kind::RecordCountInvalid)},
      {"count 65,537", kV4, build_plaintext(kV4, {}, {}, 1024, 65'537), NoteStoreError::of(Kind::RecordCountInvalid)},
      {"count 0 in 2048 slots", kV4, build_plaintext(kV4, {}, {}, 2048), NoteStoreError::of(Kind::RecordCountInvalid)},
      {"count 1024 in 2048 slots", kV1, build_plaintext(kV1, {}, {}, 2048, 1024),
       NoteStoreError::of(Kind::RecordCountInvalid)},
      {"non-zero byte in an empty slot", kV4, changed(v4_empty, 84 + 219 * 500 + 3, 1),
       NoteStoreError::of(Kind::PaddingInvalid)},
      {"non-zero last byte", kV1, changed(build_plaintext(kV1, {}), 4 + 210 * 1024 - 1, 0x80),
       NoteStoreError::of(Kind::PaddingInvalid)},
      {"byte after the last record", kV4, changed(build_plaintext(kV4, {v4_record(1)}), 84 + 219, 1),
       NoteStoreError::of(Kind::PaddingInvalid)},
      {"padding before network", kV4, changed(build_plaintext(kV4, {}, foreign), 1000, 1),
       NoteStoreError::of(Kind::PaddingInvalid)},
      {"foreign v4 store, broken records", kV4, build_plaintext(kV4, {amount_zero}, foreign),
       NoteStoreError::of(Kind::WrongNetwork)},
      {"foreign v3 store", kV3, build_plaintext(kV3, {}, foreign), NoteStoreError::of(Kind::WrongNetwork)},
      {"duplicate output", kV4, build_plaintext(kV4, {v4_record(1), v4_record(2), v4_record(1)}),
       NoteStoreError::of(Kind::DuplicateOutput)},
      {"same id, other index", kV4, build_plaintext(kV4, {v4_record(1), record_bytes(same_id_other_index, kV4)}),
       std::nullopt},
      {"opening amount 0", kV4, build_plaintext(kV4, {amount_zero}),
       NoteStoreError::opening_invalid(NoteOpeningError::of(NoteOpeningError::Kind::AmountOutOfRange))},
      {"opening magic", kV2, build_plaintext(kV2, {changed(record_bytes(note(1), kV2), 124, 'X')}),
       NoteStoreError::opening_invalid(NoteOpeningError::of(NoteOpeningError::Kind::InvalidMagic))},
      {"foreign record", kV1, build_plaintext(kV1, {record_bytes(foreign_note, kV1)}),
       NoteStoreError::of(Kind::WrongNetwork)},
      {"foreign record with a broken opening", kV1,
       build_plaintext(kV1, {changed(record_bytes(foreign_note, kV1), 129, 2)}),
       NoteStoreError::opening_invalid(NoteOpeningError::unsupported_version(2))},
      {"commitment mismatch", kV4, build_plaintext(kV4, {record_bytes(wrong_commitment, kV4)}),
       NoteStoreError::of(Kind::CommitmentMismatch)},
      {"commitment last byte", kV3, build_plaintext(kV3, {changed(record_bytes(note(1), kV3), 123, 0)}),
       NoteStoreError::of(Kind::CommitmentMismatch)},
      {"leaf flag 0, position 5", kV4, build_plaintext(kV4, {with_be64(v4_record(1), 210, 5)}),
       NoteStoreError::of(Kind::EncodingInvalid)},
      {"leaf flag 2", kV4, build_plaintext(kV4, {changed(v4_record(1), 218, 2)}),
       NoteStoreError::of(Kind::EncodingInvalid)},
      {"leaf flag 1, position 2^64 - 1", kV4,
       build_plaintext(kV4, {changed(with_be64(v4_record(1), 210, UINT64_MAX), 218, 1)}),
       NoteStoreError::of(Kind::LeafPositionInvalid)},
      {"record error before range error", kV4,
       build_plaintext(kV4, {changed(v4_record(1), 218, 2)}, test::PlaintextHeader{7, 0}),
       NoteStoreError::of(Kind::EncodingInvalid)},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    const auto result = open_plaintext(test_case.layout, test_case.plaintext);
    if (!test_case.expected) {
      EXPECT_TRUE(result.has_value()) << render(result.error());
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), *test_case.expected) << render(result.error());
    }
  }
}

// Flag 1 with position 0 is a leaf at position 0, so whether a position exists is decided by the
// flag, not by a non-zero value.
TEST(OpenNoteStore, LeafFlagOneWithPositionZeroIsALeaf) {
  const auto opened = open_plaintext(kV4, build_plaintext(kV4, {record_bytes(make_note(kMainnet, 1, 0), kV4)}));
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(opened->notes.at(0).leaf_position, std::optional<std::uint64_t>(0));
}

TEST(OpenNoteStore, RangeAndCursorFields) {
  struct Case {
    const char* name;
    std::uint32_t account, stored_end;
    std::uint64_t height;
    std::uint8_t hash_byte;
    Expected<std::pair<std::optional<SubaddressRange>, std::optional<ScanCursor>>, NoteStoreError> expected;
  };
  std::array<std::uint8_t, 32> hash{};
  hash.fill(0x77);
  const auto none = std::pair<std::optional<SubaddressRange>, std::optional<ScanCursor>>{};
  const auto encoding = fail(NoteStoreError::of(Kind::EncodingInvalid));
  // stored_end 0 means no range, and then account must be 0. Otherwise the range runs from account
  // to stored_end − 1, and stored_end may be at most 64. Height 2^64 − 1 means no cursor, and then
  // the hash must be all zero. Any lower height, 0 included, is a cursor, up to 2^64 − 2.
  const std::vector<Case> cases = {
      {"no range, no cursor", 0, 0, UINT64_MAX, 0, none},
      {"range (7, 0)", 7, 0, UINT64_MAX, 0, encoding},
      {"range (0, 1)", 0, 1, UINT64_MAX, 0,
       std::pair{std::optional(SubaddressRange{0, 0}), std::optional<ScanCursor>()}},
      {"range (9, 64)", 9, 64, UINT64_MAX, 0,
       std::pair{std::optional(SubaddressRange{9, 63}), std::optional<ScanCursor>()}},
      {"range (0, 65)", 0, 65, UINT64_MAX, 0, encoding},
      {"no cursor, non-zero hash", 0, 0, UINT64_MAX, 0x77, encoding},
      {"cursor at height 0, zero hash", 0, 0, 0, 0,
       std::pair{std::optional<SubaddressRange>(), std::optional(ScanCursor{})}},
      {"cursor 2^64 - 2", 0, 0, UINT64_MAX - 1, 0x77,
       std::pair{std::optional<SubaddressRange>(), std::optional(ScanCursor{UINT64_MAX - 1, hash})}},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    test::PlaintextHeader header;
    header.account = test_case.account;
    header.stored_end = test_case.stored_end;
    header.height = test_case.height;
    header.block_hash.fill(test_case.hash_byte);
    const auto opened = open_plaintext(kV4, build_plaintext(kV4, {record_bytes(make_note(kMainnet, 3), kV4)}, header));
    if (!test_case.expected) {
      ASSERT_FALSE(opened.has_value());
      EXPECT_EQ(opened.error(), test_case.expected.error());
    } else {
      ASSERT_TRUE(opened.has_value()) << render(opened.error());
      EXPECT_EQ(opened->range, test_case.expected->first);
      EXPECT_EQ(opened->cursor, test_case.expected->second);
    }
  }
  // Version 2 reads the same range rules and has no cursor field.
  const auto v2 = open_plaintext(kV2, build_plaintext(kV2, {}, test::PlaintextHeader{0, 65}));
  ASSERT_FALSE(v2.has_value());
  EXPECT_EQ(v2.error(), NoteStoreError::of(Kind::EncodingInvalid));
}

// One-shot HMAC-SHA-256 through OpenSSL into a 32-byte buffer, used to recompute the store key
// outside the library.
std::vector<std::uint8_t> hmac_sha256(ByteView key, ByteView data) {
  std::vector<std::uint8_t> out(32);
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), out.data(), &length);
  return out;
}

// RFC 5869 with one output block: PRK = HMAC(salt, seed), key = HMAC(PRK, label | 0x01).
TEST(OpenNoteStore, StoreKeyIsHkdfSha256WithTheVersionLabel) {
  const WalletSeed seed = test::fixture_seed();
  std::array<std::uint8_t, 16> salt{};
  salt.fill(0x42);
  const std::vector<std::uint8_t> pseudorandom_key = hmac_sha256(salt, seed.bytes());
  for (std::uint16_t version = 1; version <= 4; ++version) {
    SCOPED_TRACE(version);
    // The label ends in the decimal version, so the same seed and salt give a different key for
    // each version.
    std::string info = "Tessal-Wallet-Note-Store-AES-GCM-Key-v" + std::to_string(version);
    info.push_back('\x01');
    const auto key = derive_note_store_key(seed, salt, version);
    ASSERT_TRUE(key.has_value());
    // Compared as hex so that a mismatch prints readable bytes.
    EXPECT_EQ(test::to_hex(key->bytes()), test::to_hex(hmac_sha256(pseudorandom_key, as_bytes(info))));
  }
  // Versions outside 1 to 4 get no key, just as they get no layout.
  EXPECT_FALSE(derive_note_store_key(seed, salt, 0).has_value());
  EXPECT_FALSE(derive_note_store_key(seed, salt, 5).has_value());
}

}  // namespace
}  // namespace tessal
