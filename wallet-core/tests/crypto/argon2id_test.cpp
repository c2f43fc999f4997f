/*
 * Checks Argon2id derivation against the RFC 9106 vector and the reference hash vectors, then its
 * refusal of bad parameters and its handling of an empty password. Each test builds
 * Argon2idParameters from memory, passes and parallelism, and supplies a password, a salt and an
 * optional secret and associated data. The caller-sized tag buffer sets the output length.
 */
#include "tessal/crypto/argon2id.hpp"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace tessal::crypto {
namespace {

using test::from_hex;
using test::to_hex;

TEST(Argon2id, Rfc9106VectorWithSecretAndAssociatedData) {
  const auto vectors = test::load_json_vectors("argon2id/rfc9106_argon2id.json");
  ASSERT_EQ(vectors["tests"].size(), 1u);
  for (const auto& vector : vectors["tests"]) {
    // Only version 0x13 vectors apply.
    ASSERT_EQ(vector["version"].get<int>(), 0x13);
    // The vector's parallelism fills both the third and the fourth parameter fields.
    const Argon2idParameters parameters{vector["memory_kib"].get<std::uint32_t>(), vector["passes"].get<std::uint32_t>(),
                                        vector["parallelism"].get<std::uint32_t>(),
                                        vector["parallelism"].get<std::uint32_t>()};
    const auto password = from_hex(vector["password"].get<std::string>());
    const auto salt = from_hex(vector["salt"].get<std::string>());
    const auto secret = from_hex(vector["secret"].get<std::string>());
    const auto associated_data = from_hex(vector["associated_data"].get<std::string>());
    std::vector<std::uint8_t> tag(vector["tag_length"].get<std::size_t>());
    ASSERT_TRUE(argon2id_derive(parameters, {password, salt, secret, associated_data}, tag));
    EXPECT_EQ(to_hex(tag), vector["tag"].get<std::string>());
    // No clearing flag: the caller's password and secret are left as they were.
    EXPECT_EQ(password, from_hex(vector["password"].get<std::string>()));
    EXPECT_EQ(secret, from_hex(vector["secret"].get<std::string>()));
  }
}

// The reference hash vectors, run side by side: most of them fill 64 MiB and
// one 256 MiB, and each is single-lane.
TEST(Argon2id, ReferenceHashVectors) {
  const auto vectors = test::load_json_vectors("argon2id/phc_argon2id_v13_hash_vectors.json");
  ASSERT_EQ(vectors["tests"].size(), 8u);
  std::vector<std::future<std::string>> results;
  for (const auto& vector : vectors["tests"]) {
    // Each vector runs on its own thread; the lambda copies its JSON object, so the thread does
    // not refer to the loop variable.
    results.push_back(std::async(std::launch::async, [vector] {
      const Argon2idParameters parameters{vector["memory_kib"].get<std::uint32_t>(),
                                          vector["passes"].get<std::uint32_t>(),
                                          vector["parallelism"].get<std::uint32_t>(),
                                          vector["parallelism"].get<std::uint32_t>()};
      const std::string password = vector["password_ascii"];
      const std::string salt = vector["salt_ascii"];
      std::vector<std::uint8_t> tag(vector["tag_length"].get<std::size_t>());
      // A failure becomes a string that cannot equal any hex tag, so it shows up in the
      // comparison.
      if (!argon2id_derive(parameters, {as_bytes(password), as_bytes(salt)}, tag)) return std::string("failed");
      return to_hex(tag);
    }));
  }
  // Futures are read in file order, so result i matches vector i; the label counts from 1.
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i].get(), vectors["tests"][i]["tag"].get<std::string>()) << "tcId " << i + 1;
  }
}

TEST(Argon2id, RefusedParametersZeroTheOutput) {
  const std::string password = "password";
  const std::string salt = "somesalt";
  struct Case {
    const char* name;
    Argon2idParameters parameters;
    std::string salt;
    std::size_t output_bytes;
  };
  // Each row breaks one bound: a 5-byte salt against 8; 31 KiB against 8 KiB times 4 lanes = 32;
  // zero passes; zero in the third field; 3 output bytes against 4.
  const Case cases[] = {
      {"salt below 8 bytes", {64, 1, 1, 1}, "short", 32},
      {"memory below 8 KiB per lane", {31, 1, 4, 4}, salt, 32},
      {"no passes", {64, 0, 1, 1}, salt, 32},
      {"no lanes", {64, 1, 0, 1}, salt, 32},
      {"output below 4 bytes", {64, 1, 1, 1}, salt, 3},
  };
  for (const auto& c : cases) {
    // Prefilled with 0xa5 so that zeroing on refusal is visible.
    std::vector<std::uint8_t> output(c.output_bytes, 0xa5);
    auto result = argon2id_derive(c.parameters, {as_bytes(password), as_bytes(c.salt)}, output);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), Argon2idError::InvalidParameters) << c.name;
    EXPECT_EQ(output, std::vector<std::uint8_t>(c.output_bytes, 0)) << c.name;
  }
}

TEST(Argon2id, EmptyPasswordIsAllowedAndDiffersFromOneZeroByte) {
  const std::string salt = "somesalt";
  const std::uint8_t zero = 0;
  std::vector<std::uint8_t> empty_tag(32), zero_tag(32);
  ASSERT_TRUE(argon2id_derive({64, 1, 1, 1}, {ByteView{}, as_bytes(salt)}, empty_tag));
  ASSERT_TRUE(argon2id_derive({64, 1, 1, 1}, {ByteView(&zero, 1), as_bytes(salt)}, zero_tag));
  // Argon2 hashes the password's length along with its bytes, so an empty password and a single
  // zero byte give different tags.
  EXPECT_NE(empty_tag, zero_tag);
}

}  // namespace
}  // namespace tessal::crypto
