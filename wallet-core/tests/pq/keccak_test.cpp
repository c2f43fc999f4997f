/*
 * Checks the Keccak sponge from pq/keccak.hpp in four ways: fixed known answers, OpenSSL's EVP
 * digests over input lengths around each rate, the one-shot helpers, and chunked absorb and
 * squeeze calls. The helpers ours and openssl take the same function, input and output length, so
 * each test only compares hex strings. In every use, all absorb calls come before the first
 * squeeze. The last test checks that copying a sponge duplicates its state, so the copy is not
 * affected by later absorbs into the original.
 */
#include "pq/keccak.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "test_support.hpp"

namespace tessal::pq::keccak {
namespace {

using test::to_hex;
using Bytes = std::vector<std::uint8_t>;

// Picks both the sponge factory and the OpenSSL digest, so one value drives both paths of a
// comparison.
enum class Function { Sha3_256, Sha3_512, Shake128, Shake256 };

Sponge make_sponge(Function function) {
  switch (function) {
    case Function::Sha3_256: return Sponge::sha3_256();
    case Function::Sha3_512: return Sponge::sha3_512();
    case Function::Shake128: return Sponge::shake128();
    case Function::Shake256: return Sponge::shake256();
  }
  // Every case above returns, so this is reached only for a value outside the four enumerators. It
  // keeps every path of the function returning a Sponge.
  return Sponge::shake256();
}

// This is the reference path the other tests compare against: one absorb of the whole input, then
// one squeeze that fills output_size bytes. For SHA3 callers pass the digest size, 32 or 64.
Bytes ours(Function function, const Bytes& input, std::size_t output_size) {
  Bytes output(output_size);
  Sponge sponge = make_sponge(function);
  sponge.absorb(input);
  sponge.squeeze(output);
  return output;
}

// EXPECT failures are not fatal, so a failing EVP call still reaches EVP_MD_CTX_free and returns
// output, which then fails the hex comparison.
Bytes openssl(Function function, const Bytes& input, std::size_t output_size) {
  const EVP_MD* md = function == Function::Sha3_256   ? EVP_sha3_256()
                     : function == Function::Sha3_512 ? EVP_sha3_512()
                     : function == Function::Shake128 ? EVP_shake128()
                                                      : EVP_shake256();
  Bytes output(output_size);
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  EXPECT_EQ(EVP_DigestInit_ex(context, md, nullptr), 1);
  EXPECT_EQ(EVP_DigestUpdate(context, input.data(), input.size()), 1);
  // The SHAKE functions take the requested length. The fixed digests report the size they wrote,
  // and checking it against output_size confirms the caller asked for the digest length.
  if (function == Function::Shake128 || function == Function::Shake256) {
    EXPECT_EQ(EVP_DigestFinalXOF(context, output.data(), output.size()), 1);
  } else {
    unsigned int size = 0;
    EXPECT_EQ(EVP_DigestFinal_ex(context, output.data(), &size), 1);
    EXPECT_EQ(size, output_size);
  }
  EVP_MD_CTX_free(context);
  return output;
}

// Gives deterministic bytes that are not constant: byte i is (i*31+7) mod 256. For example i=0
// gives 7, i=1 gives 38, and i=9 gives 286-256=30. The values repeat every 256 bytes.
Bytes pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
  return bytes;
}

Bytes text(std::string_view value) { return {value.begin(), value.end()}; }

TEST(Keccak, KnownAnswersForEmptyAndAbc) {
  struct Case {
    Function function;
    std::string input;
    std::size_t output_size;
    std::string expected;
  };
  const Case cases[] = {
      {Function::Sha3_256, "", 32, "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"},
      {Function::Sha3_256, "abc", 32, "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
      {Function::Sha3_512, "", 64,
       "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a6"
       "15b2123af1f5f94c11e3e9402c3ac558f500199d95b6d3e301758586281dcd26"},
      {Function::Sha3_512, "abc", 64,
       "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e"
       "10e116e9192af3c91a7ec57647e3934057340b4cf408d5a56592f8274eec53f0"},
      {Function::Shake128, "", 32, "7f9c2ba4e88f827d616045507605853ed73b8093f6efbc88eb1a6eacfa66ef26"},
      {Function::Shake128, "abc", 32, "5881092dd818bf5cf8a3ddb793fbcba74097d5c526a6d35f97b83351940f2cc8"},
      {Function::Shake256, "", 64,
       "46b9dd2b0ba88d13233b3feb743eeb243fcd52ea62b81b82b50c27646ed5762f"
       "d75dc4ddd8c0f200cb05019d67b592f6fc821c49479ab48640292eacb3b7c4be"},
      {Function::Shake256, "abc", 64,
       "483366601360a8771c6863080cc4114d8db44530f8f1e1ee4f94ea37e78b5739"
       "d5a15bef186a5386c75744c0527e1faa9f8726e462a12a4feb06bd8801e751e4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_hex(ours(c.function, text(c.input), c.output_size)), c.expected) << c.input;
  }
}

TEST(Keccak, OneShotHelpersMatchTheSponge) {
  const Bytes input = pattern(200);
  std::array<std::uint8_t, 32> digest_256{};
  std::array<std::uint8_t, 64> digest_512{};
  Bytes shake_128(300), shake_256(300);
  sha3_256(input, digest_256);
  sha3_512(input, digest_512);
  shake128(input, shake_128);
  shake256(input, shake_256);
  EXPECT_EQ(to_hex(digest_256), to_hex(ours(Function::Sha3_256, input, 32)));
  EXPECT_EQ(to_hex(digest_512), to_hex(ours(Function::Sha3_512, input, 64)));
  EXPECT_EQ(to_hex(shake_128), to_hex(ours(Function::Shake128, input, 300)));
  EXPECT_EQ(to_hex(shake_256), to_hex(ours(Function::Shake256, input, 300)));
}

// Lengths on both sides of every rate (72, 136, 168) catch padding placed in the wrong block.
TEST(Keccak, MatchesOpenSslAroundTheRates) {
  // Each rate is tested at minus one, exactly, and plus one. 271 to 273 straddle 272, which is two
  // 136-byte blocks. 0 and 500 cover empty input and a long input.
  const std::size_t lengths[] = {0, 1, 71, 72, 73, 135, 136, 137, 167, 168, 169, 271, 272, 273, 500};
  for (std::size_t length : lengths) {
    const Bytes input = pattern(length);
    EXPECT_EQ(to_hex(ours(Function::Sha3_256, input, 32)), to_hex(openssl(Function::Sha3_256, input, 32))) << length;
    EXPECT_EQ(to_hex(ours(Function::Sha3_512, input, 64)), to_hex(openssl(Function::Sha3_512, input, 64))) << length;
    // Output lengths equal to the input length also cover multi-block squeezes.
    const std::size_t output_size = length + 1;
    EXPECT_EQ(to_hex(ours(Function::Shake128, input, output_size)),
              to_hex(openssl(Function::Shake128, input, output_size)))
        << length;
    EXPECT_EQ(to_hex(ours(Function::Shake256, input, output_size)),
              to_hex(openssl(Function::Shake256, input, output_size)))
        << length;
  }
}

// Both chunk lists contain 0, so empty absorb and squeeze calls must change nothing. The lists
// cycle with i modulo their size, and each take is clamped to what remains. For example, SHA3-256
// squeezes 0, then 1, then min(167, 31)=31 bytes.
TEST(Keccak, IncrementalAbsorbAndSqueezeInOddChunksEqualOneShot) {
  const std::size_t absorb_chunks[] = {1, 7, 0, 135, 136, 137, 3, 168, 169, 2};
  const std::size_t squeeze_chunks[] = {0, 1, 167, 168, 169, 5, 300, 135, 136, 137, 2};
  const Bytes input = pattern(1200);
  const std::size_t output_size = 1500;
  for (Function function : {Function::Shake128, Function::Shake256, Function::Sha3_256, Function::Sha3_512}) {
    const std::size_t wanted = function == Function::Sha3_256   ? 32
                               : function == Function::Sha3_512 ? 64
                                                                : output_size;
    Sponge sponge = make_sponge(function);
    std::size_t offset = 0;
    // A zero chunk advances i without moving offset, so the loop goes on to the next chunk size.
    for (std::size_t i = 0; offset < input.size(); ++i) {
      const std::size_t take = std::min(absorb_chunks[i % std::size(absorb_chunks)], input.size() - offset);
      sponge.absorb(ByteView(input).subspan(offset, take));
      offset += take;
    }
    Bytes output(wanted);
    offset = 0;
    for (std::size_t i = 0; offset < output.size(); ++i) {
      const std::size_t take = std::min(squeeze_chunks[i % std::size(squeeze_chunks)], output.size() - offset);
      sponge.squeeze(std::span<std::uint8_t>(output).subspan(offset, take));
      offset += take;
    }
    // The enum is cast to int so the failure message shows which function failed.
    EXPECT_EQ(to_hex(output), to_hex(ours(function, input, wanted))) << static_cast<int>(function);
  }
}

// After the copy, the original absorbs 10 more bytes. The copy must still give the output of a
// fresh sponge that absorbed only the first 50.
TEST(Keccak, CopiedSpongeContinuesIndependently) {
  Sponge original = Sponge::shake256();
  original.absorb(pattern(50));
  Sponge copy = original;
  original.absorb(pattern(10));
  Bytes from_copy(40), expected(40);
  copy.squeeze(from_copy);
  Sponge fresh = Sponge::shake256();
  fresh.absorb(pattern(50));
  fresh.squeeze(expected);
  EXPECT_EQ(to_hex(from_copy), to_hex(expected));
}

}  // namespace
}  // namespace tessal::pq::keccak
