// The arithmetic under ML-DSA-87 checked against its definitions: rounding
// over every residue, NTT products against schoolbook products at the range
// limits, reduction limits, packing round trips and the hint encoding rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "pq/ml_dsa/bit_packing.hpp"
#include "pq/ml_dsa/encoding.hpp"
#include "pq/ml_dsa/field.hpp"
#include "pq/ml_dsa/ntt.hpp"
#include "pq/ml_dsa/rounding.hpp"

namespace tessal::pq::ml_dsa {
namespace {

// C++ % keeps the sign of the dividend, so adding kModulus and reducing again lands in [0, q). For
// example, -1 becomes q-1.
std::int64_t mod_q(std::int64_t value) { return ((value % kModulus) + kModulus) % kModulus; }

// r mod+- alpha for even alpha: the representative in (-alpha / 2, alpha / 2].
std::int32_t centred_mod(std::int32_t r, std::int32_t alpha) {
  // Callers pass r >= 0, so value starts in [0, alpha). Values above alpha/2 move down by alpha.
  // With alpha=8, 5 becomes -3 and 4 stays 4.
  std::int32_t value = r % alpha;
  if (value > alpha / 2) value -= alpha;
  return value;
}

TEST(MlDsaRounding, MatchesTheDefinitionsForEveryResidue) {
  // Every residue is checked. ASSERT stops at the first mismatch instead of reporting a flood of
  // failures.
  for (std::int32_t r = 0; r < kModulus; ++r) {
    std::int32_t low = centred_mod(r, 2 * kGamma2);
    std::int32_t high = (r - low) / (2 * kGamma2);
    // When r - low reaches q-1, the high part wraps to 0 and low drops by one, as Decompose
    // defines it.
    if (r - low == kModulus - 1) {
      high = 0;
      low -= 1;
    }
    const SplitCoefficient parts = decompose(r);
    ASSERT_EQ(parts.high, high) << r;
    ASSERT_EQ(parts.low, low) << r;

    // Here r - low is a non-negative multiple of 2^kDroppedBits, so the right shift divides
    // exactly.
    const std::int32_t low_power = centred_mod(r, 1 << kDroppedBits);
    const SplitCoefficient power = power2round(r);
    ASSERT_EQ(power.low, low_power) << r;
    ASSERT_EQ(power.high, (r - low_power) >> kDroppedBits) << r;
  }
}

// UseHint(MakeHint(z, r), r) = HighBits(r + z) whenever |z| <= gamma2.
TEST(MlDsaRounding, HintRecoversTheHighBitsOfTheSum) {
  // The shifts cover both ends of |z| <= gamma2, the beta bound, and the values around zero.
  const std::int32_t shifts[] = {-kGamma2, -kGamma2 + 1, -kBeta, -1, 0, 1, kBeta, kGamma2 - 1, kGamma2};
  // Only every fifth residue is used, each with nine shifts, to keep the run short.
  for (std::int32_t r = 0; r < kModulus; r += 5) {
    for (const std::int32_t z : shifts) {
      // The sum is formed in 64 bits and reduced into [0, q), so r+z below zero wraps to the top
      // of the range.
      const std::int32_t sum = static_cast<std::int32_t>(mod_q(std::int64_t{r} + z));
      const std::int32_t hint = make_hint(r, sum);
      ASSERT_EQ(hint, high_bits(r) != high_bits(sum) ? 1 : 0);
      ASSERT_EQ(use_hint(hint, r), high_bits(sum)) << "r " << r << " z " << z;
    }
  }
}

TEST(MlDsaField, ReductionsAtTheirInputLimits) {
  // This is the largest magnitude montgomery_reduce must accept, 2^31*q - 1, tested with both
  // signs.
  constexpr std::int64_t kMontgomeryLimit = (std::int64_t{1} << 31) * kModulus - 1;
  for (const std::int64_t a : {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, std::int64_t{kModulus},
                               kMontgomeryLimit, -kMontgomeryLimit, std::int64_t{9} * kModulus * 9 * kModulus}) {
    const std::int32_t reduced = montgomery_reduce(a);
    EXPECT_LT(absolute(reduced), kModulus) << a;
    // montgomery_reduce returns a residue of a·2^-32. Multiplying the result by 2^32 mod q must
    // therefore give back a mod q.
    EXPECT_EQ(mod_q(mod_q(reduced) * ((std::int64_t{1} << 32) % kModulus)), mod_q(a)) << a;
  }
  constexpr std::int32_t kPartialLimit = (1 << 30) + ((1 << 30) - (1 << 22) - 1);  // 2^31 - 2^22 - 1
  // Each of reduce_partially, reduce_fully and centred is checked at zero, ±1, ±q and
  // ±kPartialLimit.
  for (const std::int32_t a : {0, 1, -1, kModulus, -kModulus, kPartialLimit, -kPartialLimit}) {
    EXPECT_LT(absolute(reduce_partially(a)), kModulus) << a;
    EXPECT_EQ(reduce_fully(a), mod_q(a)) << a;
    const std::int32_t centre = centred(a);
    // q is odd, so the centred representative lies in [-(q-1)/2, (q-1)/2].
    EXPECT_LE(absolute(centre), (kModulus - 1) / 2) << a;
    EXPECT_EQ(mod_q(centre), mod_q(a)) << a;
  }
}

// Multiplies in Z_q[X]/(X^256+1). Each term is reduced mod q before it is added, so 256 terms per
// sum stay well inside int64.
Polynomial schoolbook_product(const Polynomial& a, const Polynomial& b) {
  std::vector<std::int64_t> sums(kDegree, 0);
  for (std::size_t i = 0; i < kDegree; ++i) {
    for (std::size_t j = 0; j < kDegree; ++j) {
      const std::int64_t term = mod_q(std::int64_t{a[i]} * b[j]);
      if (i + j < kDegree) sums[i + j] += term;
      else sums[i + j - kDegree] -= term;  // X^256 = -1
    }
  }
  Polynomial product{};
  for (std::size_t i = 0; i < kDegree; ++i) product[i] = static_cast<std::int32_t>(mod_q(sums[i]));
  return product;
}

// The matrix-vector path of key generation, signing and verification: the
// largest inputs each stage accepts must not overflow (UBSan watches) and
// the result must equal the schoolbook sum of products.
TEST(MlDsaNtt, MatrixVectorProductMatchesSchoolbookAtTheRangeLimits) {
  // A fixed seed makes the random filling reproducible.
  std::mt19937 generator(2024);
  std::uniform_int_distribution<std::int32_t> any_residue(-(kModulus - 1), kModulus - 1);
  // Four fillings: random values in ±(q-1), all q-1, all -(q-1), and alternating signs at the
  // largest magnitude.
  const std::vector<std::function<std::int32_t(std::size_t)>> fillings = {
      [&](std::size_t) { return any_residue(generator); },
      [](std::size_t) { return kModulus - 1; },
      [](std::size_t) { return -(kModulus - 1); },
      [](std::size_t i) { return i % 2 == 0 ? kModulus - 1 : -(kModulus - 1); },
  };
  for (std::size_t filling = 0; filling < fillings.size(); ++filling) {
    SCOPED_TRACE(filling);
    Matrix matrix{};
    VectorL vector{};
    for (std::size_t i = 0; i < kDegree; ++i) {
      for (auto& row : matrix) row[0][i] = static_cast<std::int32_t>(mod_q(fillings[filling](i)));  // A-hat is in [0, q)
      for (auto& entry : vector) entry[i] = fillings[filling](i);
    }
    // Every matrix entry becomes the same polynomial, so the expected row sum below needs only one
    // plain_entry.
    for (auto& row : matrix) std::fill(row.begin() + 1, row.end(), row[0]);
    VectorL vector_hat = vector;
    ntt_all(vector_hat);
    VectorK result{};
    multiply_matrix_vector(matrix, vector_hat, result);
    // Only row 0 is brought back from the NTT domain and checked.
    inverse_ntt(result[0]);

    // The plain polynomial behind an NTT-domain entry: a Montgomery product with
    // the transform of 1 (all ones) scales by 2^-32, which inverse_ntt undoes.
    Polynomial ones{};
    ones[0] = 1;
    ntt(ones);
    Polynomial plain_entry{};
    multiply_montgomery(matrix[0][0], ones, plain_entry);
    inverse_ntt(plain_entry);
    Polynomial expected{};
    // Since every matrix entry is the same, row 0 is plain_entry times each column of the vector,
    // summed mod q.
    for (std::size_t column = 0; column < kColumns; ++column) {
      const Polynomial term = schoolbook_product(plain_entry, vector[column]);
      for (std::size_t i = 0; i < kDegree; ++i) expected[i] = static_cast<std::int32_t>(mod_q(std::int64_t{expected[i]} + term[i]));
    }
    // Comparing through mod_q accepts any representative of the right residue.
    for (std::size_t i = 0; i < kDegree; ++i) ASSERT_EQ(mod_q(result[0][i]), expected[i]) << i;
  }
}

TEST(MlDsaPacking, RoundTripsAtTheRangeLimits) {
  Polynomial polynomial{};
  // Index i mod 3 chooses lowest, highest, or lowest plus i modulo the range width. For 0..1023,
  // i=2 gives 2 and i=5 gives 5.
  auto check = [&](auto pack, auto unpack, std::int32_t lowest, std::int32_t highest) {
    for (std::size_t i = 0; i < kDegree; ++i) {
      polynomial[i] = i % 3 == 0 ? lowest : i % 3 == 1 ? highest : lowest + static_cast<std::int32_t>(i) % (highest - lowest + 1);
    }
    Polynomial decoded{};
    unpack(pack(polynomial), decoded);
    EXPECT_EQ(decoded, polynomial) << lowest << ".." << highest;
  };
  // t0 is the low part from power2round, so its range is (-2^(d-1), 2^(d-1)], the same as
  // centred_mod with 2^d.
  const std::int32_t t0_upper = 1 << (kDroppedBits - 1);
  check([](const Polynomial& p) { std::array<std::uint8_t, packed_bytes(kT1Bits)> out{}; simple_bit_pack<kT1Bits>(p, out); return out; },
        [](const auto& in, Polynomial& p) { simple_bit_unpack<kT1Bits>(in, p); }, 0, 1023);
  check([](const Polynomial& p) { std::array<std::uint8_t, packed_bytes(kEtaBits)> out{}; bit_pack<kEtaBits>(p, kEta, out); return out; },
        [](const auto& in, Polynomial& p) { bit_unpack<kEtaBits>(in, kEta, p); }, -kEta, kEta);
  check([&](const Polynomial& p) { std::array<std::uint8_t, packed_bytes(kT0Bits)> out{}; bit_pack<kT0Bits>(p, t0_upper, out); return out; },
        [&](const auto& in, Polynomial& p) { bit_unpack<kT0Bits>(in, t0_upper, p); }, -t0_upper + 1, t0_upper);
  // z coefficients span (-gamma1, gamma1].
  check([](const Polynomial& p) { std::array<std::uint8_t, packed_bytes(kZBits)> out{}; bit_pack<kZBits>(p, kGamma1, out); return out; },
        [](const auto& in, Polynomial& p) { bit_unpack<kZBits>(in, kGamma1, p); }, -kGamma1 + 1, kGamma1);
}

// The hint section: omega position bytes, then one running count per row.
struct HintCase {
  const char* name;
  // These bytes are copied to the start of the hint section, in order.
  std::vector<std::uint8_t> positions;
  // Running totals: entry row is the number of positions used by rows 0 to row.
  std::array<std::uint8_t, kRows> counts;
  // The result decode_signature is expected to return.
  bool valid;
};

TEST(MlDsaPacking, HintEncodingRules) {
  std::vector<std::uint8_t> all_rows;  // 75 hints: 10 in each of rows 0-6, 5 in row 7
  for (std::size_t row = 0; row < kRows; ++row) {
    // The largest position is 9*25=225, which fits in a byte and keeps each row ascending.
    for (std::uint8_t position = 0; position < (row < 7 ? 10 : 5); ++position) all_rows.push_back(position * 25);
  }
  // Each invalid case breaks one rule. Counts must not decrease and must not pass 75. Positions
  // within a row must strictly increase. Bytes after the last counted position must be zero:
  // {3,0,9} with count 2 leaves 9 stray.
  const std::vector<HintCase> cases = {
      {"no hints", {}, {0, 0, 0, 0, 0, 0, 0, 0}, true},
      {"two in row 0, one in row 7", {3, 200, 255}, {2, 2, 2, 2, 2, 2, 2, 3}, true},
      {"omega hints", all_rows, {10, 20, 30, 40, 50, 60, 70, 75}, true},
      {"count decreases", {3, 200}, {2, 1, 2, 2, 2, 2, 2, 2}, false},
      {"count passes omega", {3}, {1, 1, 1, 1, 1, 1, 1, 76}, false},
      {"positions out of order", {200, 3}, {2, 2, 2, 2, 2, 2, 2, 2}, false},
      {"position repeated", {3, 3}, {2, 2, 2, 2, 2, 2, 2, 2}, false},
      {"stray byte after the last hint", {3, 0, 9}, {2, 2, 2, 2, 2, 2, 2, 2}, false},
  };
  for (const HintCase& hint_case : cases) {
    SCOPED_TRACE(hint_case.name);
    std::array<std::uint8_t, kSignatureBytes> encoded{};
    // The hint section ends the signature: kMaxHints position bytes, then kRows counts.
    const std::size_t hints_at = kSignatureBytes - kHintBytes;
    std::copy(hint_case.positions.begin(), hint_case.positions.end(), encoded.begin() + hints_at);
    std::copy(hint_case.counts.begin(), hint_case.counts.end(), encoded.begin() + hints_at + kMaxHints);
    DecodedSignature decoded;
    ASSERT_EQ(decode_signature(encoded, decoded), hint_case.valid);
    // For invalid encodings the test only checks that they are rejected.
    if (!hint_case.valid) continue;

    std::size_t index = 0;
    for (std::size_t row = 0; row < kRows; ++row) {
      for (std::size_t i = 0; i < kDegree; ++i) {
        // index runs over all positions in order. Row r owns the positions from the previous row's
        // count up to counts[r]. In the "two in row 0" case, 3 and 200 fall in row 0, rows 1 to 6
        // are empty, and 255 falls in row 7.
        const bool listed = index < hint_case.counts[row] && hint_case.positions[index] == i;
        EXPECT_EQ(decoded.hint[row][i], listed ? 1 : 0) << row << " " << i;
        index += listed ? 1 : 0;
      }
    }
    std::array<std::uint8_t, kSignatureBytes> reencoded{};
    // Re-encoding the decoded parts must reproduce every byte, including the zeroed c~ and z.
    encode_signature(decoded.challenge_seed, decoded.z, decoded.hint, reencoded);
    EXPECT_EQ(reencoded, encoded);
  }
}

}  // namespace
}  // namespace tessal::pq::ml_dsa
