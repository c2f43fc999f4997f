/*
 * Tests the backup bundle: building it from a seed, password, network and sealed note store,
 * opening it again, recognising it by its first six bytes, and the order in which failures are
 * reported. The tests rely on this layout. A 14-byte header holds the magic, a 16-bit version, a
 * 32-bit sealed-seed length and a 32-bit note store length, all big-endian. An 82-byte sealed seed
 * follows at offset 14, the note store starts at offset 96, and a 48-byte tag ends the bundle, so
 * a bundle is the store plus 144 bytes. Fixture tests share one bundle built once and copy it
 * before changing any byte, so no test sees another's changes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessal/core/backup_bundle.hpp"
#include "tessal/core/note_store.hpp"
#include "test_support.hpp"

namespace tessal {
namespace {

using Kind = BackupError::Kind;
using Bytes = std::vector<std::uint8_t>;

// Fills the 32 bytes with first, first+1, and so on, wrapping modulo 256, so seed_of(0) is 0x00
// through 0x1f and seed_of(1) is a different but equally fixed seed.
WalletSeed seed_of(std::uint8_t first) {
  std::array<std::uint8_t, 32> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return WalletSeed(std::span<const std::uint8_t, 32>(bytes));
}

// Flips the lowest bit of the first byte of the mainnet id, giving a profile that differs from
// mainnet in exactly one bit.
NetworkProfileId other_network() {
  NetworkProfileId network = NetworkProfileId::mainnet();
  network.bytes[0] ^= 0x01;
  return network;
}

// 21 bytes, inside the 12 to 1024 byte range the password checks enforce; the wrong password
// differs only by its leading "in".
const ByteView kPassword = as_bytes("correct horse battery");
const ByteView kWrongPassword = as_bytes("incorrect horse battery");

// Wraps a seed-vault error as the backup error it becomes; value and limit carry the offending
// length and the bound, as in PasswordTooLong with 1025 against 1024.
BackupError seed_error(SeedVaultError::Kind kind, std::size_t value = 0, std::size_t limit = 0) {
  return BackupError::of_seed({kind, value, limit});
}

// One empty store and one bundle of it, made once for the whole suite.
class BackupBundleTest : public ::testing::Test {
 protected:
  // Runs once before the first fixture test: seals an empty note store for seed_of(0) on mainnet
  // and bundles it with kPassword; both byte vectors stay on the heap until TearDownTestSuite
  // frees them.
  static void SetUpTestSuite() {
    const WalletSeed seed = seed_of(0);
    auto store = seal_note_store_notes_only(seed, NetworkProfileId::mainnet(), {});
    ASSERT_TRUE(store);
    note_store_ = new Bytes(std::move(*store));
    auto bundle = create_backup_bundle(seed, kPassword, NetworkProfileId::mainnet(), *note_store_);
    ASSERT_TRUE(bundle);
    bundle_ = new Bytes(std::move(*bundle));
  }
  static void TearDownTestSuite() {
    delete note_store_;
    delete bundle_;
  }

  static Bytes* note_store_;
  static Bytes* bundle_;
};

Bytes* BackupBundleTest::note_store_ = nullptr;
Bytes* BackupBundleTest::bundle_ = nullptr;

TEST(BackupBundle, RecognisesOnlyVersionThreeByItsFirstSixBytes) {
  const struct {
    Bytes bytes;
    bool bundle;
  } cases[] = {
      {{'T', 'S', 'L', 'W', 0x00}, false},
      {{'T', 'S', 'L', 'W', 0x00, 0x02, 0xAA, 0xBB}, false},  // a plain wallet file
      {{'T', 'S', 'L', 'W', 0x03, 0x00}, false},
      {{'T', 'S', 'L', 'X', 0x00, 0x03}, false},
      {{'T', 'S', 'L', 'W', 0x00, 0x03}, true},
      {{'T', 'S', 'L', 'W', 0x00, 0x03, 0xFF}, true},
  };
  // Only the magic TSLW followed by version 0x0003 counts. Five bytes are too few, bytes 03 00
  // read as 0x0300, one changed magic letter fails, and bytes after the sixth are ignored.
  for (const auto& row : cases) EXPECT_EQ(is_backup_bundle(row.bytes), row.bundle) << test::to_hex(row.bytes);
}

TEST(BackupBundle, MacKeyIsHkdfSha384OfTheSeed) {
  auto key = derive_backup_mac_key(seed_of(0));
  ASSERT_TRUE(key);
  // The expected value pins the derivation for seed_of(0); any change to how the key is derived
  // changes these 48 bytes.
  EXPECT_EQ(test::to_hex(key->bytes()),
            "3626290348138c66ee24b6e02852fb5b4ed1fdfbcafffb7b0c5d4f10ca034d08"
            "6f74e4e71411cc1071d78cf8aec09d3a");
  // Wiping must zero the key in place: all 48 bytes, seen as 96 hex zeros.
  wipe_backup_mac_key(*key);
  EXPECT_EQ(test::to_hex(key->bytes()), std::string(96, '0'));
}

TEST_F(BackupBundleTest, OpensToTheSealedSeedTheNoteStoreAndTheSeed) {
  const Bytes& bundle = *bundle_;
  // 144 = 14 header bytes + 82 sealed-seed bytes + 48 tag bytes.
  ASSERT_EQ(bundle.size(), note_store_->size() + 144);
  // Header: magic TSLW, version 3, sealed length 0x52 = 82, then n as four big-endian bytes built
  // by shifting right by 24, 16, 8 and 0.
  EXPECT_EQ(test::to_hex(ByteView(bundle).first(14)),
            "54534c57" "0003" "00000052" + test::to_hex(Bytes{static_cast<std::uint8_t>(note_store_->size() >> 24),
                                                               static_cast<std::uint8_t>(note_store_->size() >> 16),
                                                               static_cast<std::uint8_t>(note_store_->size() >> 8),
                                                               static_cast<std::uint8_t>(note_store_->size())}));
  auto opened = open_backup_bundle(bundle, kPassword, NetworkProfileId::mainnet());
  ASSERT_TRUE(opened) << render(opened.error());
  // The sealed seed comes back as the exact bytes stored from offset 14, not re-sealed.
  EXPECT_TRUE(std::equal(opened->sealed_seed.begin(), opened->sealed_seed.end(), bundle.begin() + 14));
  EXPECT_EQ(opened->note_store, *note_store_);
  EXPECT_EQ(test::to_hex(opened->seed.bytes()), test::to_hex(seed_of(0).bytes()));
}

TEST_F(BackupBundleTest, LayoutFaultsAreFoundBeforeThePassword) {
  // Returns a copy of the shared bundle with a big-endian field of 2 or 4 bytes overwritten at
  // offset; any other width returns the copy unchanged.
  const auto with = [&](std::size_t offset, std::uint32_t value, int width) {
    Bytes bytes = *bundle_;
    if (width == 2) store_be16(bytes.data() + offset, static_cast<std::uint16_t>(value));
    if (width == 4) store_be32(bytes.data() + offset, value);
    return bytes;
  };
  // All zeros, so the magic is wrong too; getting TooLarge back shows that size is checked before
  // magic. Its 1025-byte prefix also serves as an overlong password.
  Bytes too_large(14'352'663, 0x00);
  Bytes longer = *bundle_;
  longer.push_back(0);
  Bytes shorter(bundle_->begin(), bundle_->end() - 1);
  // One byte under 144, the framing of a bundle with an empty store.
  Bytes short_header(bundle_->begin(), bundle_->begin() + 143);
  Bytes magic = *bundle_;
  magic[3] = 'X';
  // n is the true store length; writing n - 1 into the header makes the declared total disagree
  // with the real size by one byte.
  const std::uint32_t n = static_cast<std::uint32_t>(note_store_->size());
  // Where a row carries more than one fault, the error shows which check runs first: the empty
  // password wins over a three-byte input, and TooLarge wins over a zeroed magic. 14,352,519 plus
  // 144 equals too_large's size. The sealed length must be exactly 82, so 81 is refused.
  const struct {
    const char* name;
    Bytes bytes;
    ByteView password;
    BackupError error;
  } cases[] = {
      {"empty password", {1, 2, 3}, {}, seed_error(SeedVaultError::Kind::EmptyPassword)},
      {"long password", *bundle_, ByteView(too_large).first(1025),
       seed_error(SeedVaultError::Kind::PasswordTooLong, 1025, 1024)},
      {"too large, wrong magic", too_large, kPassword, BackupError::of(Kind::TooLarge)},
      {"143 bytes", short_header, kPassword, BackupError::of(Kind::InvalidLength)},
      {"magic", magic, kPassword, BackupError::of(Kind::InvalidMagic)},
      {"version 2", with(4, 2, 2), kPassword, BackupError::unsupported_version(2)},
      {"version 0x0300", with(4, 0x0300, 2), kPassword, BackupError::unsupported_version(0x0300)},
      {"sealed length 81", with(6, 81, 4), kPassword, BackupError::of(Kind::InvalidLength)},
      {"n = 0", with(10, 0, 4), kPassword, BackupError::of(Kind::InvalidLength)},
      {"n above the limit", with(10, 14'352'519, 4), kPassword, BackupError::of(Kind::InvalidLength)},
      {"n one less", with(10, n - 1, 4), kPassword, BackupError::of(Kind::InvalidLength)},
      {"one byte longer", longer, kPassword, BackupError::of(Kind::InvalidLength)},
      {"one byte shorter", shorter, kPassword, BackupError::of(Kind::InvalidLength)},
  };
  for (const auto& row : cases) {
    auto opened = open_backup_bundle(row.bytes, row.password, NetworkProfileId::mainnet());
    ASSERT_FALSE(opened) << row.name;
    EXPECT_EQ(opened.error(), row.error) << row.name << ": " << render(opened.error());
  }
  // Version errors render with the number read from the header, in decimal.
  EXPECT_EQ(render(BackupError::unsupported_version(2)), "unsupported Tessal backup bundle version 2");
}

TEST_F(BackupBundleTest, TamperingIsReportedByPasswordThenTag) {
  const std::size_t n = note_store_->size();
  const auto wrong_password = seed_error(SeedVaultError::Kind::WrongPasswordOrCorrupt);
  const auto unauthentic = BackupError::of(Kind::AuthenticationFailed);
  // Offset 20 lies in the salt (20 to 35), 38 in the nonce (36 to 47), 54 in the seed ciphertext,
  // and 95 is the last byte of the sealed seed's tag. Offset 96 + n is the first bundle tag byte
  // and 96 + n + 47 its last. With the wrong password each row gives WrongPasswordOrCorrupt even
  // when only the store or tag was hit, so the sealed seed is opened before the tag is checked.
  // With the right password, a flip inside the sealed seed also reads as WrongPasswordOrCorrupt.
  const struct {
    const char* name;
    std::size_t offset;
    ByteView password;
    BackupError error;
  } cases[] = {
      {"tag, right password", 96 + n + 47, kPassword, unauthentic},
      {"tag, wrong password", 96 + n, kWrongPassword, wrong_password},
      {"note store, right password", 96 + n / 2, kPassword, unauthentic},
      {"note store, wrong password", 96 + 3, kWrongPassword, wrong_password},
      {"sealed salt", 20, kPassword, wrong_password},
      {"sealed nonce", 36 + 2, kPassword, wrong_password},
      {"sealed ciphertext", 14 + 40, kPassword, wrong_password},
      {"sealed tag", 95, kPassword, wrong_password},
  };
  for (const auto& row : cases) {
    Bytes bytes = *bundle_;
    bytes[row.offset] ^= 0x01;
    auto opened = open_backup_bundle(bytes, row.password, NetworkProfileId::mainnet());
    ASSERT_FALSE(opened) << row.name;
    EXPECT_EQ(opened.error(), row.error) << row.name << ": " << render(opened.error());
  }
}

TEST_F(BackupBundleTest, EachBundleIsSealedAfresh) {
  // Same seed, password, network and store as the shared bundle, so only freshly drawn values can
  // make the bytes differ.
  auto second = create_backup_bundle(seed_of(0), kPassword, NetworkProfileId::mainnet(), *note_store_);
  ASSERT_TRUE(second);
  ASSERT_EQ(second->size(), bundle_->size());
  // True when any byte in [from, to) differs between the two bundles.
  const auto differs = [&](std::size_t from, std::size_t to) {
    return !std::equal(bundle_->begin() + static_cast<std::ptrdiff_t>(from),
                       bundle_->begin() + static_cast<std::ptrdiff_t>(to),
                       second->begin() + static_cast<std::ptrdiff_t>(from));
  };
  EXPECT_FALSE(differs(0, 20));                                    // header and sealed-seed header
  EXPECT_TRUE(differs(20, 36));                                    // salt
  EXPECT_TRUE(differs(36, 48));                                    // nonce
  EXPECT_FALSE(differs(96, 96 + note_store_->size()));             // note store unchanged
  EXPECT_TRUE(differs(96 + note_store_->size(), second->size()));  // tag
  auto opened = open_backup_bundle(*second, kPassword, NetworkProfileId::mainnet());
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->note_store, *note_store_);
  EXPECT_EQ(test::to_hex(opened->seed.bytes()), test::to_hex(seed_of(0).bytes()));
}

TEST_F(BackupBundleTest, CreationChecksPasswordThenNoteStore) {
  const Bytes garbage(100, 0xAB);
  const Bytes long_password(1025, 'p');
  // A well-formed store sealed under seed_of(1): it passes the container check but fails
  // authentication under seed_of(0).
  const auto foreign_store = seal_note_store_notes_only(seed_of(1), NetworkProfileId::mainnet(), {});
  ASSERT_TRUE(foreign_store);
  // The password rows pair a bad password with a garbage store, so their errors show that the
  // password is checked before the store. The malformed row expects exactly what the container
  // check itself reports, wrapped as a note store error.
  const struct {
    const char* name;
    ByteView password;
    ByteView note_store;
    BackupError error;
  } cases[] = {
      {"empty password", {}, garbage, seed_error(SeedVaultError::Kind::EmptyPassword)},
      {"1025 bytes", long_password, garbage, seed_error(SeedVaultError::Kind::PasswordTooLong, 1025, 1024)},
      {"11 bytes", as_bytes("elevenbytes"), garbage, seed_error(SeedVaultError::Kind::PasswordTooShort, 11, 12)},
      {"malformed store", kPassword, garbage,
       BackupError::of_note_store(check_note_store_container(garbage).error())},
      {"store of another seed", kPassword, *foreign_store,
       BackupError::of_note_store(NoteStoreError::of(NoteStoreError::Kind::AuthenticationFailed))},
  };
  for (const auto& row : cases) {
    auto bundle = create_backup_bundle(seed_of(0), row.password, NetworkProfileId::mainnet(), row.note_store);
    ASSERT_FALSE(bundle) << row.name;
    EXPECT_EQ(bundle.error(), row.error) << row.name << ": " << render(bundle.error());
  }
}

TEST(BackupBundle, AGenuineBundleOfAnotherNetworkFailsAtTheNoteStore) {
  const WalletSeed seed = seed_of(0);
  auto store = seal_note_store_notes_only(seed, other_network(), {});
  ASSERT_TRUE(store);
  auto bundle = create_backup_bundle(seed, kPassword, other_network(), *store);
  ASSERT_TRUE(bundle);
  // The error comes from the note store, wrapped, not from the bundle's own checks, so the bundle
  // framing does not record the network.
  auto opened = open_backup_bundle(*bundle, kPassword, NetworkProfileId::mainnet());
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), BackupError::of_note_store(NoteStoreError::of(NoteStoreError::Kind::WrongNetwork)));
}

TEST(BackupBundle, RendersEveryVariant) {
  const struct {
    BackupError error;
    std::string text;
  } cases[] = {
      {seed_error(SeedVaultError::Kind::AllocationFailed),
       "backup seed is invalid: cannot allocate wallet seed encryption buffer"},
      {BackupError::of(Kind::InvalidLength), "backup bundle has an invalid length"},
      {BackupError::of(Kind::InvalidMagic), "invalid Tessal backup bundle magic"},
      {BackupError::unsupported_version(65535), "unsupported Tessal backup bundle version 65535"},
      {BackupError::of(Kind::TooLarge), "backup bundle exceeds the size limit"},
      {BackupError::of(Kind::LengthOverflow), "backup bundle length overflow"},
      {BackupError::of(Kind::AllocationFailed), "cannot allocate backup bundle buffer"},
      {BackupError::of(Kind::MacUnavailable), "backup authentication is unavailable"},
      {BackupError::of(Kind::AuthenticationFailed), "backup bundle authentication failed"},
  };
  for (const auto& row : cases) EXPECT_EQ(render(row.error), row.text);
  // Note store errors render as a fixed prefix plus the store error's own text, as seed errors do
  // with "backup seed is invalid: ".
  const auto store_error = NoteStoreError::of(NoteStoreError::Kind::WrongNetwork);
  EXPECT_EQ(render(BackupError::of_note_store(store_error)), "backup note store is invalid: " + render(store_error));
}

}  // namespace
}  // namespace tessal
