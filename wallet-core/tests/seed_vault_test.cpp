/*
 * Tests sealing a 32-byte wallet seed under a password, unsealing it, and generating seeds.
 * DerivationCount reads a per-thread count of password-key derivations, and ScopedFault counts or
 * fails the platform random call, so tests can prove that every password, length, magic and
 * version check runs before any random draw or derivation. The checked layout is a 6-byte header,
 * "TSLW" then a version, a 16-byte salt at offset 6 and a 12-byte nonce at offset 22, in a file of
 * kSealedSeedBytes. One sealed file, built once by sealed_fixture, serves the read-only tests.
 */
#include "tessal/core/seed_vault.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "seed_vault_probe.hpp"
#include "tessal/platform/fault_injection.hpp"
#include "test_support.hpp"

namespace tessal {
namespace {

using Kind = SeedVaultError::Kind;
using platform::PlatformCall;
using platform::ScopedFault;
using test::to_hex;

const std::string kPassword = "correct horse battery";

// Counts Argon2id runs of the vault on this thread from its construction on.
class DerivationCount {
 public:
  // The count is per thread, so derivations running on other threads do not disturb a test that
  // reads it.
  [[nodiscard]] std::uint64_t runs() const {
    return seed_vault_probe::password_key_derivations_on_this_thread() - start_;
  }

 private:
  // Snapshot taken when the object is built; runs() reports only derivations since then.
  std::uint64_t start_ = seed_vault_probe::password_key_derivations_on_this_thread();
};

WalletSeed test_seed() {
  std::array<std::uint8_t, 32> bytes{};
  // Bytes 0xa0 to 0xbf, a recognisable non-zero seed.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0xa0 + i);
  return WalletSeed(std::span<const std::uint8_t, 32>(bytes));
}

// One file sealed under kPassword, shared by the tests that only read it.
const EncryptedWalletSeed& sealed_fixture() {
  // A function-local static, sealed once on first use; if sealing fails, EXPECT reports it and an
  // empty file is returned, so dependent tests fail in unseal instead of crashing.
  static const EncryptedWalletSeed sealed = [] {
    auto result = seal_wallet_seed(test_seed(), as_bytes(kPassword));
    EXPECT_TRUE(result);
    return result ? *result : EncryptedWalletSeed{};
  }();
  return sealed;
}

TEST(SeedVault, TwoSealsOfOneSeedDifferAndBothUnseal) {
  const std::string password = "twelve bytes";  // the shortest a seal accepts
  ASSERT_EQ(password.size(), kMinSealPasswordBytes);
  std::vector<EncryptedWalletSeed> files;
  for (int i = 0; i < 2; ++i) {
    DerivationCount count;
    auto sealed = seal_wallet_seed(test_seed(), as_bytes(password));
    ASSERT_TRUE(sealed) << render_portable(sealed.error());
    EXPECT_EQ(count.runs(), 1u);
    // Header bytes: "TSLW" followed by the version 2 as two big-endian bytes.
    EXPECT_EQ(to_hex(ByteView(*sealed).first(6)), "54534c570002");  // "TSLW", version 2
    files.push_back(*sealed);
  }
  // Fresh salt and fresh nonce each time.
  EXPECT_NE(to_hex(ByteView(files[0]).subspan(6, 16)), to_hex(ByteView(files[1]).subspan(6, 16)));
  // The 12 bytes at offset 22 are compared as the nonce.
  EXPECT_NE(to_hex(ByteView(files[0]).subspan(22, 12)), to_hex(ByteView(files[1]).subspan(22, 12)));
  for (const auto& file : files) {
    DerivationCount count;
    auto seed = unseal_wallet_seed(file, as_bytes(password));
    ASSERT_TRUE(seed) << render_portable(seed.error());
    EXPECT_EQ(count.runs(), 1u);
    EXPECT_EQ(to_hex(seed->bytes()), to_hex(test_seed().bytes()));
  }
}

TEST(SeedVault, LongestPasswordIsAcceptedByBothOperations) {
  // kMaxPasswordBytes must be accepted by both operations, not only by seal.
  const std::string password(kMaxPasswordBytes, 'p');
  auto sealed = seal_wallet_seed(test_seed(), as_bytes(password));
  ASSERT_TRUE(sealed) << render_portable(sealed.error());
  auto seed = unseal_wallet_seed(*sealed, as_bytes(password));
  ASSERT_TRUE(seed) << render_portable(seed.error());
  EXPECT_EQ(to_hex(seed->bytes()), to_hex(test_seed().bytes()));
}

TEST(SeedVault, SealRefusesPasswordLengthsBeforeAnyWork) {
  struct Case {
    std::size_t length;
    SeedVaultError expected;
    const char* text;
  };
  const Case cases[] = {
      {0, {Kind::EmptyPassword}, "wallet password must not be empty"},
      {1, {Kind::PasswordTooShort, 1, 12}, "new wallet password is 1 bytes; minimum is 12"},
      {11, {Kind::PasswordTooShort, 11, 12}, "new wallet password is 11 bytes; minimum is 12"},
      {1025, {Kind::PasswordTooLong, 1025, 1024}, "wallet password is 1025 bytes; maximum is 1024"},
  };
  for (const auto& c : cases) {
    const std::string password(c.length, 'p');
    // The fault object is used here only to count random calls; the test expects none before the
    // length checks refuse.
    ScopedFault watch_random(PlatformCall::Random, EIO, 0, 0);
    DerivationCount count;
    auto sealed = seal_wallet_seed(test_seed(), as_bytes(password));
    ASSERT_FALSE(sealed) << c.length;
    EXPECT_EQ(sealed.error(), c.expected) << c.length;
    EXPECT_EQ(render_portable(sealed.error()), c.text);
    EXPECT_EQ(count.runs(), 0u) << c.length;
    EXPECT_EQ(watch_random.calls_seen(), 0) << "random drawn before the password test";
  }
}

TEST(SeedVault, UnsealTestsPasswordThenLengthMagicVersionBeforeAnyDerivation) {
  // A well-formed header is all these checks look at; no seal is needed.
  std::vector<std::uint8_t> valid(kSealedSeedBytes, 0x00);
  const std::uint8_t header[] = {'T', 'S', 'L', 'W', 0x00, 0x02};
  std::copy(std::begin(header), std::end(header), valid.begin());
  auto with = [&valid](std::size_t offset, std::initializer_list<std::uint8_t> replacement) {
    auto bytes = valid;
    std::copy(replacement.begin(), replacement.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return bytes;
  };
  auto resized = [&valid](std::size_t size) {
    auto bytes = valid;
    bytes.resize(size, 0x00);
    return bytes;
  };
  // Wrong both in length and in magic: the case expects the length error, so length is checked
  // first.
  auto bad_magic_83 = resized(83);
  bad_magic_83[0] = 'X';
  const std::string too_long(kMaxPasswordBytes + 1, 'p');
  struct Case {
    const char* name;
    std::vector<std::uint8_t> input;
    std::string password;
    SeedVaultError expected;
    const char* text;
  };
  // Expected order: password length beats any input defect, even an empty input; length beats
  // magic; magic beats version. The version reads big-endian, so bytes 0x02 0x00 mean 512.
  const Case cases[] = {
      {"empty password, well-formed input", valid, "", {Kind::EmptyPassword}, "wallet password must not be empty"},
      {"empty password, malformed input", resized(83), "", {Kind::EmptyPassword}, "wallet password must not be empty"},
      {"1025-byte password, empty input", {}, too_long, {Kind::PasswordTooLong, 1025, 1024},
       "wallet password is 1025 bytes; maximum is 1024"},
      {"83 bytes with a valid header", resized(83), kPassword, {Kind::InvalidLength, 83, 82},
       "encrypted wallet seed must be 82 bytes, got 83"},
      {"81 bytes", resized(81), kPassword, {Kind::InvalidLength, 81, 82}, "encrypted wallet seed must be 82 bytes, got 81"},
      {"empty input", {}, kPassword, {Kind::InvalidLength, 0, 82}, "encrypted wallet seed must be 82 bytes, got 0"},
      {"83 bytes with bad magic", bad_magic_83, kPassword, {Kind::InvalidLength, 83, 82},
       "encrypted wallet seed must be 82 bytes, got 83"},
      {"bad magic", with(0, {'X'}), kPassword, {Kind::InvalidMagic}, "invalid encrypted wallet seed magic"},
      {"bad magic and bad version", with(3, {'w', 0x00, 0x03}), kPassword, {Kind::InvalidMagic},
       "invalid encrypted wallet seed magic"},
      {"version 3", with(4, {0x00, 0x03}), kPassword, {Kind::UnsupportedVersion, 3},
       "unsupported encrypted wallet seed version 3"},
      {"version bytes swapped", with(4, {0x02, 0x00}), kPassword, {Kind::UnsupportedVersion, 512},
       "unsupported encrypted wallet seed version 512"},
      {"version 0", with(4, {0x00, 0x00}), kPassword, {Kind::UnsupportedVersion, 0},
       "unsupported encrypted wallet seed version 0"},
  };
  for (const auto& c : cases) {
    DerivationCount count;
    auto seed = unseal_wallet_seed(c.input, as_bytes(c.password));
    ASSERT_FALSE(seed) << c.name;
    EXPECT_EQ(seed.error(), c.expected) << c.name;
    EXPECT_EQ(render_portable(seed.error()), c.text) << c.name;
    EXPECT_EQ(count.runs(), 0u) << c.name;
  }
}

TEST(SeedVault, WrongPasswordsRunOneDerivationAndFail) {
  const EncryptedWalletSeed& sealed = sealed_fixture();
  // Unseal does not enforce the sealing minimum of 12 bytes, so an 11-byte password still costs
  // one derivation.
  const std::string cases[] = {
      kPassword.substr(0, 11),  // shorter than a seal allows: unsealing still tries it
      kPassword + " ",          // passwords are not trimmed
  };
  for (const auto& password : cases) {
    DerivationCount count;
    auto seed = unseal_wallet_seed(sealed, as_bytes(password));
    ASSERT_FALSE(seed) << password;
    EXPECT_EQ(seed.error(), SeedVaultError{Kind::WrongPasswordOrCorrupt}) << password;
    EXPECT_EQ(count.runs(), 1u) << password;
  }
}

// 76 unseals at the product cost. Each already keeps four threads busy, so
// only machines with more cores run several at once.
TEST(SeedVault, AnyFlippedByteAfterTheVersionFailsAuthentication) {
  // A copy, so each worker can alter its own copy of the file without touching the fixture.
  const EncryptedWalletSeed valid = sealed_fixture();
  constexpr std::size_t kFirst = 6;
  // -1 marks an offset no worker handled and 100 an unexpected success; neither equals the
  // expected error kind.
  std::vector<int> outcome(kSealedSeedBytes, -1);  // the kind seen, per flipped offset
  std::atomic<std::size_t> next{kFirst};
  // About one worker per four hardware threads, clamped to 1 to 4: 8 threads give 2, 2 give 1 (the
  // clamp lifts 0), 32 give 4.
  const unsigned workers = std::clamp(std::thread::hardware_concurrency() / 4, 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      // The atomic post-increment hands each offset from 6 to kSealedSeedBytes - 1 to exactly one
      // worker, so each writes distinct elements of outcome; the joins below come before any read.
      for (std::size_t offset = next++; offset < kSealedSeedBytes; offset = next++) {
        EncryptedWalletSeed altered = valid;
        altered[offset] ^= 0x01;
        auto seed = unseal_wallet_seed(altered, as_bytes(kPassword));
        outcome[offset] = seed ? 100 : static_cast<int>(seed.error().kind);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t offset = kFirst; offset < kSealedSeedBytes; ++offset) {
    EXPECT_EQ(outcome[offset], static_cast<int>(Kind::WrongPasswordOrCorrupt)) << "flipped byte " << offset;
  }
}

TEST(SeedVault, RandomSourceFailureOnEitherDraw) {
  struct Case {
    const char* name;
    int failing_call;
    int calls_seen;
  };
  // failing_call 0 fails the first draw, the salt, after one call; 1 lets the salt through and
  // fails the nonce, after two.
  const Case cases[] = {{"salt, drawn first", 0, 1}, {"nonce, drawn second", 1, 2}};
  for (const auto& c : cases) {
    ScopedFault fault(PlatformCall::Random, EIO, c.failing_call);
    DerivationCount count;
    auto sealed = seal_wallet_seed(test_seed(), as_bytes(kPassword));
    ASSERT_FALSE(sealed) << c.name;
    EXPECT_EQ(sealed.error(), SeedVaultError{Kind::RandomUnavailable}) << c.name;
    EXPECT_EQ(render_portable(sealed.error()), "operating-system random source is unavailable");
    EXPECT_EQ(fault.calls_seen(), c.calls_seen) << c.name;
    EXPECT_EQ(count.runs(), 0u) << c.name;
  }
}

TEST(SeedVault, GeneratedSeedsAreFreshAndOneRequestEach) {
  ScopedFault watch_random(PlatformCall::Random, EIO, 0, 0);
  auto first = generate_wallet_seed();
  auto second = generate_wallet_seed();
  ASSERT_TRUE(first && second);
  // Each generated seed must take exactly one request from the random source.
  EXPECT_EQ(watch_random.calls_seen(), 2);
  EXPECT_NE(to_hex(first->bytes()), to_hex(second->bytes()));
}

TEST(SeedVault, GenerationFailsWhenTheRandomSourceRefuses) {
  // The fault makes the random source fail, and generation must report RandomUnavailable.
  ScopedFault fault(PlatformCall::Random, EIO);
  auto seed = generate_wallet_seed();
  ASSERT_FALSE(seed);
  EXPECT_EQ(seed.error(), SeedGenerationError::RandomUnavailable);
}

}  // namespace
}  // namespace tessal
