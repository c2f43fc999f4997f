/*
 * Checks domain_hash against a SHA3-384 computed directly with OpenSSL over an input laid out by
 * hand. That input is the domain prefix, then a 16-byte big-endian total of the label and extra
 * lengths, then the label, extra and message, each preceded by its own 16-byte length. The length
 * fields are what keep a byte moved between fields from giving the same digest. note_commitment is
 * checked to equal domain_hash under the note-commitment label over the network id, a 16-byte
 * amount, the blinding bytes and the spend bytes. One known digest pins the labels.
 */
#include "tessal/core/domain_hash.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <vector>

#include "tessal/core/labels.hpp"
#include "test_support.hpp"

namespace tessal {
namespace {

using test::to_hex;

// Reference digest straight from OpenSSL. EXPECT_EQ only records a failed EVP_Digest, so the
// 48-byte buffer is returned either way.
std::vector<std::uint8_t> sha3_384(const std::vector<std::uint8_t>& input) {
  std::vector<std::uint8_t> digest(48);
  unsigned int size = 0;
  EXPECT_EQ(EVP_Digest(input.data(), input.size(), digest.data(), &size, EVP_sha3_384(), nullptr), 1);
  return digest;
}

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(DomainHash, EmptyInputsHashPrefixAndFourZeroLengthFields) {
  std::vector<std::uint8_t> expected_input = bytes_of(labels::kDomainHashPrefix);
  // Sizing to 21 + 4 * 16 takes the prefix as 21 bytes and pads with four zero 16-byte length
  // fields, one each for the total, label, extra and message, each 0 for empty inputs.
  expected_input.resize(21 + 4 * 16, 0);
  ASSERT_EQ(expected_input.size(), 85u);
  EXPECT_EQ(to_hex(domain_hash({}, {}, {}).value()), to_hex(sha3_384(expected_input)));
}

TEST(DomainHash, LayoutOfLabelExtraAndMessage) {
  const auto label = bytes_of("lbl\0"), extra = bytes_of("ex"), message = bytes_of("message!");
  std::vector<std::uint8_t> input = bytes_of(labels::kDomainHashPrefix);
  // Appends a length as a 16-byte big-endian field, the same encoding domain_hash is expected to
  // use.
  auto length_field = [&input](std::size_t length) {
    std::uint8_t field[16];
    store_be128(field, length);
    input.insert(input.end(), field, field + 16);
  };
  // The first field is the combined label and extra length. Here the extra adds 2 to the label's
  // size.
  length_field(label.size() + extra.size());
  length_field(label.size());
  input.insert(input.end(), label.begin(), label.end());
  length_field(extra.size());
  input.insert(input.end(), extra.begin(), extra.end());
  length_field(message.size());
  input.insert(input.end(), message.begin(), message.end());
  EXPECT_EQ(to_hex(domain_hash(label, extra, message).value()), to_hex(sha3_384(input)));
}

TEST(DomainHash, MovingAByteFromLabelToMessageChangesTheDigest) {
  // Both calls hash the same concatenated bytes, but the label fields read 7 and 6 and the message
  // fields 7 and 8, so the digests must differ.
  const auto a = domain_hash(as_bytes("label-x"), {}, as_bytes("message"));
  const auto b = domain_hash(as_bytes("label-"), {}, as_bytes("xmessage"));
  EXPECT_NE(a, b);
}

TEST(DomainHash, ExtraIsNotInterchangeableWithLabel) {
  // The total field is 2 in both calls, but the label field is 2 against 1 and the extra field 0
  // against 1, which separates them.
  EXPECT_NE(domain_hash(as_bytes("ab"), {}, {}), domain_hash(as_bytes("a"), as_bytes("b"), {}));
}

// Fixed inputs for the commitment tests: blinding bytes run 1 to 32, spend bytes run 0xa0 to 0xbf.
constexpr std::array<std::uint8_t, 32> kBlinding = [] {
  std::array<std::uint8_t, 32> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
  return bytes;
}();
constexpr std::array<std::uint8_t, 32> kSpend = [] {
  std::array<std::uint8_t, 32> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0xa0 + i);
  return bytes;
}();

// Rebuilds the commitment message by hand: network id bytes, amount as a 16-byte big-endian field,
// blinding, spend. The index checks below place the amount at offsets 32 to 47, after a 32-byte
// network id.
std::vector<std::uint8_t> commitment_message(const NetworkProfileId& network, uint128 amount) {
  std::vector<std::uint8_t> message(network.bytes.begin(), network.bytes.end());
  std::uint8_t field[16];
  store_be128(field, amount);
  message.insert(message.end(), field, field + 16);
  message.insert(message.end(), kBlinding.begin(), kBlinding.end());
  message.insert(message.end(), kSpend.begin(), kSpend.end());
  return message;
}

TEST(NoteCommitment, AmountFieldIsSixteenBytesBigEndian) {
  const auto network = NetworkProfileId::mainnet();
  // 21e9 * 1e9 = 2.1e19, above 2^64 (about 1.84e19), so large >> 64 is 1 and the upper eight bytes
  // of the field are used.
  const uint128 large = static_cast<uint128>(21'000'000'000ull) * 1'000'000'000ull;  // 2.1e19 > 2^64
  ASSERT_GT(large >> 64, 0u);
  // Covers an amount that fits in 64 bits and one that does not, so a truncated amount field would
  // fail the second pass.
  for (uint128 amount : {static_cast<uint128>(1), large}) {
    const auto message = commitment_message(network, amount);
    const auto expected = domain_hash(as_bytes(labels::kNoteCommitment), {}, message).value();
    EXPECT_EQ(note_commitment(network, amount, kBlinding, kSpend).value().bytes(), expected);
  }
  const auto one = commitment_message(network, 1);
  // Amount 1 puts its only nonzero byte in the last slot of the field, offset 47, with offsets 32
  // to 46 zero.
  EXPECT_EQ(one[47], 1);
  for (int i = 32; i < 47; ++i) EXPECT_EQ(one[i], 0) << i;
  const auto big = commitment_message(network, large);
  // Offset 39 is the lowest byte of the field's upper half, and it holds large >> 64, which is 1.
  EXPECT_NE(big[39], 0);  // upper half of the field in use
}

TEST(NoteCommitment, DependsOnTheNetwork) {
  auto other = NetworkProfileId::mainnet();
  // Flips only the last byte of the network id, so any network byte feeding the hash is enough to
  // separate commitments.
  other.bytes[31] = 1;
  EXPECT_FALSE(note_commitment(NetworkProfileId::mainnet(), 5, kBlinding, kSpend) ==
               note_commitment(other, 5, kBlinding, kSpend));
}

TEST(NoteCommitment, EqualityLooksAtTheLastByte) {
  DomainDigest digest{};
  digest.fill(7);
  DomainDigest changed = digest;
  // The two digests differ only in their final (48th) byte.
  changed[47] ^= 1;
  EXPECT_TRUE(NoteCommitment(digest) == NoteCommitment(digest));
  EXPECT_FALSE(NoteCommitment(digest) == NoteCommitment(changed));
}

// Pins the labels: a change to either label changes every stored commitment.
TEST(NoteCommitment, KnownAnswer) {
  // Fixed network, amount 123456789 and the constant blinding and spend bytes give a digest
  // compared as hex.
  const auto commitment = note_commitment(NetworkProfileId::mainnet(), 123456789, kBlinding, kSpend).value();
  EXPECT_EQ(to_hex(commitment.bytes()), "e6b55133d3391b9eebf32bf37a92119ad44aeaeb73521ff5e29ca0797bca91d6f936bbd1d22296dc3db94a78ba979486");
}

}  // namespace
}  // namespace tessal
