/*
 * Checks ML-KEM-1024 key pairs built by from_seeds from the two 32-byte seeds d and z. The exact
 * keys must match the vector file, and the result must be deterministic. The tests also pin down
 * which bytes depend on z and show that a moved-from pair holds only zeros.
 */
#include <gtest/gtest.h>

#include "tessal/pq/ml_kem.hpp"
#include "test_support.hpp"

namespace tessal::pq {
namespace {

using test::from_hex;
using test::to_hex;

// A wrong hex length is reported by EXPECT but still yields a seed: at most 32 bytes are copied
// and a shorter input leaves the tail zero, so the loop can go on to later cases.
std::array<std::uint8_t, 32> seed_from_hex(const std::string& hex) {
  const auto bytes = from_hex(hex);
  EXPECT_EQ(bytes.size(), 32u);
  std::array<std::uint8_t, 32> seed{};
  std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 32), seed.begin());
  return seed;
}

TEST(MlKemKeyGeneration, EveryAcvpCaseGivesTheExactKeys) {
  const nlohmann::json vectors = test::load_json_vectors("ml-kem-1024/acvp_mlkem1024_keygen.json");
  std::size_t cases = 0;
  for (const auto& group : vectors.at("testGroups")) {
    ASSERT_EQ(group.at("parameterSet"), "ML-KEM-1024");
    for (const auto& test_case : group.at("tests")) {
      const auto d = seed_from_hex(test_case.at("d").get<std::string>());
      const auto z = seed_from_hex(test_case.at("z").get<std::string>());
      const MlKem1024KeyPair key_pair = MlKem1024KeyPair::from_seeds(d, z);
      EXPECT_EQ(to_hex(key_pair.encapsulation_key()), to_hex(from_hex(test_case.at("ek").get<std::string>())))
          << "tcId " << test_case.at("tcId");
      EXPECT_EQ(to_hex(key_pair.decapsulation_key()), to_hex(from_hex(test_case.at("dk").get<std::string>())))
          << "tcId " << test_case.at("tcId");
      ++cases;
    }
  }
  // The count guards against a vector file that loads but holds fewer or more cases than expected.
  EXPECT_EQ(cases, 25u);
}

TEST(MlKemKeyGeneration, DeterministicAndZOnlyReachesTheLastBytes) {
  std::array<std::uint8_t, 32> d{}, z{};
  for (std::size_t i = 0; i < 32; ++i) {
    d[i] = static_cast<std::uint8_t>(i);
    z[i] = static_cast<std::uint8_t>(0xA0 + i);
  }
  const MlKem1024KeyPair first = MlKem1024KeyPair::from_seeds(d, z);
  const MlKem1024KeyPair again = MlKem1024KeyPair::from_seeds(d, z);
  EXPECT_EQ(to_hex(first.encapsulation_key()), to_hex(again.encapsulation_key()));
  EXPECT_EQ(to_hex(first.decapsulation_key()), to_hex(again.decapsulation_key()));

  // Flipping one bit of z must leave the encapsulation key and the first 3136 bytes of the
  // decapsulation key unchanged, while the last 32 bytes equal z itself.
  z[5] ^= 1;
  const MlKem1024KeyPair other_z = MlKem1024KeyPair::from_seeds(d, z);
  EXPECT_EQ(to_hex(other_z.encapsulation_key()), to_hex(first.encapsulation_key()));
  const auto head = [](const MlKem1024KeyPair& pair) { return to_hex(pair.decapsulation_key().first<3136>()); };
  EXPECT_EQ(head(other_z), head(first));
  EXPECT_EQ(to_hex(other_z.decapsulation_key().last<32>()), to_hex(z));

  // A single bit flipped in d, here the top bit of its last byte, must change the public key.
  d[31] ^= 0x80;
  const MlKem1024KeyPair other_d = MlKem1024KeyPair::from_seeds(d, z);
  EXPECT_NE(to_hex(other_d.encapsulation_key()), to_hex(first.encapsulation_key()));
}

TEST(MlKemKeyGeneration, MovedFromKeyPairHoldsNoSecret) {
  std::array<std::uint8_t, 32> d{}, z{};
  d.fill(7);
  z.fill(9);
  MlKem1024KeyPair original = MlKem1024KeyPair::from_seeds(d, z);
  const std::string expected = to_hex(original.decapsulation_key());
  const MlKem1024KeyPair moved = std::move(original);
  EXPECT_EQ(to_hex(moved.decapsulation_key()), expected);
  // The move must leave the source's decapsulation key bytes all zero, not merely unspecified.
  for (std::uint8_t byte : original.decapsulation_key()) ASSERT_EQ(byte, 0);  // NOLINT(bugprone-use-after-move)
}

}  // namespace
}  // namespace tessal::pq
