/*
 * Tests the ML-KEM field reductions, the NTT, centred binomial sampling and 12-bit packing by
 * comparing each against a direct computation in plain 64-bit arithmetic. The helpers mod_q and
 * schoolbook_product supply these expected values. Library results may be centred, unreduced or
 * carry a Montgomery factor, so every comparison first maps both sides to a residue in [0, q).
 */
#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "pq/ml_kem/encoding.hpp"
#include "pq/ml_kem/field.hpp"
#include "pq/ml_kem/ntt.hpp"
#include "pq/ml_kem/sampling.hpp"

namespace tessal::pq::ml_kem {
namespace {

// C++ % keeps the sign of the dividend, so the inner remainder can be negative; adding kModulus
// and reducing again lands in [0, q), e.g. -1 becomes q - 1.
std::int64_t mod_q(std::int64_t value) { return ((value % kModulus) + kModulus) % kModulus; }

Polynomial random_polynomial(std::mt19937& generator) {
  // Coefficients of both signs up to q - 1 in magnitude, so the transforms see unreduced, negative
  // input as well as canonical values.
  std::uniform_int_distribution<int> distribution(-(kModulus - 1), kModulus - 1);
  Polynomial polynomial;
  for (std::int16_t& coefficient : polynomial.coefficients) coefficient = static_cast<std::int16_t>(distribution(generator));
  return polynomial;
}

// Multiplication in Z_q[X] / (X^256 + 1) by the definition.
Polynomial schoolbook_product(const Polynomial& a, const Polynomial& b) {
  // 64-bit sums are needed: each term is up to (q - 1)^2 in magnitude and 256 of them meet in one
  // coefficient, which overflows 32 bits.
  std::array<std::int64_t, kDegree> sum{};
  for (std::size_t i = 0; i < kDegree; ++i) {
    for (std::size_t j = 0; j < kDegree; ++j) {
      const std::int64_t term = static_cast<std::int64_t>(a[i]) * b[j];
      if (i + j < kDegree) sum[i + j] += term;
      else sum[i + j - kDegree] -= term;  // X^256 = -1
    }
  }
  Polynomial product;
  for (std::size_t i = 0; i < kDegree; ++i) product[i] = static_cast<std::int16_t>(mod_q(sum[i]));
  return product;
}

TEST(MlKemField, BarrettReduceIsCentredResidueForEverySixteenBitInput) {
  // Exhaustive over all 65536 int16 inputs: the result must be congruent to the input and centred,
  // i.e. at most (q - 1) / 2 in magnitude.
  for (int value = -32768; value <= 32767; ++value) {
    const std::int16_t reduced = barrett_reduce(static_cast<std::int16_t>(value));
    ASSERT_EQ(mod_q(reduced), mod_q(value)) << value;
    ASSERT_LE(std::abs(reduced), (kModulus - 1) / 2) << value;
  }
}

TEST(MlKemField, MontgomeryReduceDividesByTwoToTheSixteenAcrossItsRange) {
  // Inputs range over the open interval (-q*2^15, q*2^15); reduced*2^16 congruent to value means
  // the result is value*2^-16 mod q, and it must stay below q in magnitude.
  constexpr std::int64_t kBound = std::int64_t{kModulus} << 15;
  auto check = [](std::int64_t value) {
    const std::int16_t reduced = montgomery_reduce(static_cast<std::int32_t>(value));
    ASSERT_EQ(mod_q(std::int64_t{reduced} << 16), mod_q(value)) << value;
    ASSERT_LT(std::abs(reduced), kModulus) << value;
  };
  // A stride of 997 samples the range in reasonable time; the next line adds both ends and the
  // values around zero explicitly.
  for (std::int64_t value = -kBound + 1; value < kBound; value += 997) check(value);
  for (std::int64_t value : {-kBound + 1, std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}, kBound - 1}) check(value);
}

TEST(MlKemField, ToCanonicalMapsEveryValueBelowQInMagnitudeToItsResidue) {
  for (int value = -(kModulus - 1); value < kModulus; ++value) {
    const std::int16_t canonical = to_canonical(static_cast<std::int16_t>(value));
    ASSERT_EQ(canonical, mod_q(value)) << value;
  }
}

TEST(MlKemNtt, InverseUndoesForwardTransform) {
  std::mt19937 generator(1);
  for (int trial = 0; trial < 20; ++trial) {
    const Polynomial original = random_polynomial(generator);
    Polynomial transformed = original;
    ntt(transformed);
    inverse_ntt(transformed);
    // Only residues are compared, because the round trip need not return coefficients in the same
    // representative as the input.
    for (std::size_t i = 0; i < kDegree; ++i) ASSERT_EQ(mod_q(transformed[i]), mod_q(original[i])) << i;
  }
}

// Wrong zetas or gammas, or a wrong sign in the base-case multiply, all break this.
TEST(MlKemNtt, MultiplicationInTheTransformDomainMatchesSchoolbookProduct) {
  std::mt19937 generator(2);
  for (int trial = 0; trial < 4; ++trial) {
    Polynomial a = random_polynomial(generator), b = random_polynomial(generator);
    // The reference is reduced by mod_q into [0, q), which is why the check below compares with it
    // directly after reducing the library's result.
    const Polynomial expected = schoolbook_product(a, b);
    ntt(a);
    ntt(b);
    Polynomial product;
    multiply_ntts_accumulate(a, b, product);
    inverse_ntt(product);
    // The product carries one factor 2^-16 from the Montgomery multiplications.
    for (std::size_t i = 0; i < kDegree; ++i) {
      ASSERT_EQ(mod_q(std::int64_t{product[i]} << 16), expected[i]) << i;
    }
  }
}

TEST(MlKemSampling, CentredBinomialCountsBitsOfEachNibble) {
  for (int half = 0; half < 2; ++half) {
    std::array<std::uint8_t, kCbdEta2Bytes> bytes{};
    // Half 0 writes byte i and half 1 adds 128, so bytes with the top bit set are also exercised.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(128 * half + i);
    Polynomial output;
    sample_poly_cbd_eta2(bytes, output);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const unsigned low = bytes[i] & 0x0F, high = bytes[i] >> 4;
      // Each nibble yields popcount of its low two bits minus popcount of its high two, e.g.
      // nibble 0b0111 gives 2 - 1 = 1 and 0b1100 gives 0 - 2 = -2.
      const int expected_low = std::popcount(low & 3u) - std::popcount(low >> 2);
      const int expected_high = std::popcount(high & 3u) - std::popcount(high >> 2);
      ASSERT_EQ(output[2 * i], expected_low) << int(bytes[i]);
      ASSERT_EQ(output[2 * i + 1], expected_high) << int(bytes[i]);
    }
  }
}

TEST(MlKemEncoding, PacksTwelveBitFieldsLowFirstAfterReducingNegatives) {
  Polynomial polynomial;
  polynomial[0] = 0x123;
  polynomial[1] = 0xABC;
  polynomial[2] = -1;     // q - 1 = 0xD00
  polynomial[3] = -3328;  // 1
  std::array<std::uint8_t, kEncodedPolynomialBytes> encoded{};
  byte_encode_12(polynomial, encoded);
  // Two coefficients share three bytes, low bits first: 0x123 and 0xABC give 0x23, then 0x1 | 0xC
  // << 4 = 0xC1, then 0xAB; q - 1 = 0xD00 and 1 give 0x00, 0x0D | 0x1 << 4 = 0x1D, 0x00.
  const std::array<std::uint8_t, 6> expected = {0x23, 0xC1, 0xAB, 0x00, 0x1D, 0x00};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(encoded[i], expected[i]) << i;
  // Every coefficient past index 3 is zero, so the rest of the encoding must be zero bytes.
  for (std::size_t i = expected.size(); i < encoded.size(); ++i) ASSERT_EQ(encoded[i], 0) << i;
}

}  // namespace
}  // namespace tessal::pq::ml_kem
