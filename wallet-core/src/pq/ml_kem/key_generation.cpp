// ML-KEM-1024 key generation from the seeds d and z.
//
// References:
//   FIPS 203, Algorithm 13 (K-PKE.KeyGen), Algorithm 16 (ML-KEM.KeyGen_internal),
//   Section 4.1 (G = SHA3-512, H = SHA3-256), Section 8 (ML-KEM-1024 parameters)
#include <array>

#include "pq/keccak.hpp"
#include "pq/ml_kem/encoding.hpp"
#include "pq/ml_kem/field.hpp"
#include "pq/ml_kem/ntt.hpp"
#include "pq/ml_kem/polynomial.hpp"
#include "pq/ml_kem/sampling.hpp"
#include "tessal/pq/ml_kem.hpp"

namespace tessal::pq {
namespace {

using ml_kem::kEncodedVectorBytes;
using ml_kem::kRank;
using ml_kem::kSeedBytes;

constexpr std::size_t kHashBytes = 32;
constexpr std::size_t kPkeDecryptionKeyBytes = kEncodedVectorBytes;
static_assert(kMlKem1024EncapsulationKeyBytes == kEncodedVectorBytes + kSeedBytes);
static_assert(kMlKem1024DecapsulationKeyBytes ==
              kPkeDecryptionKeyBytes + kMlKem1024EncapsulationKeyBytes + kHashBytes + kSeedBytes);

// Removes the 2^-16 left by multiply_ntts_accumulate: one Montgomery multiply by R^2 mod q.
constexpr std::int16_t kMontgomerySquare = ml_kem::to_montgomery_constant(std::int64_t{1} << 16);

// Every intermediate of K-PKE.KeyGen that depends on d; wiped as a whole when it goes.
struct KeyGenerationScratch {
  std::array<std::uint8_t, kSeedBytes + 1> g_input{};  // d || k
  std::array<std::uint8_t, 2 * kSeedBytes> g_output{};  // rho || sigma
  std::array<std::uint8_t, ml_kem::kCbdEta2Bytes> prf_output{};
  ml_kem::PolynomialVector secret{};  // s, then s-hat
  ml_kem::PolynomialVector error{};   // e, then e-hat

  KeyGenerationScratch() noexcept = default;
  ~KeyGenerationScratch() { secure_wipe(this, sizeof(*this)); }
  KeyGenerationScratch(const KeyGenerationScratch&) = delete;
  KeyGenerationScratch& operator=(const KeyGenerationScratch&) = delete;
};

// K-PKE.KeyGen(d): writes ek_PKE = ByteEncode12(t-hat) || rho and dk_PKE = ByteEncode12(s-hat).
void pke_key_generation(std::span<const std::uint8_t, kSeedBytes> d,
                        std::span<std::uint8_t, kMlKem1024EncapsulationKeyBytes> encryption_key,
                        std::span<std::uint8_t, kPkeDecryptionKeyBytes> decryption_key) noexcept {
  KeyGenerationScratch scratch;
  // t-hat, published in ek. It holds the secret A-hat s-hat for a moment, but each row is
  // overwritten with its final value before the next row starts.
  ml_kem::PolynomialVector public_vector{};
  ml_kem::Polynomial matrix_entry;
  for (std::size_t i = 0; i < kSeedBytes; ++i) scratch.g_input[i] = d[i];
  scratch.g_input[kSeedBytes] = static_cast<std::uint8_t>(kRank);
  keccak::sha3_512(scratch.g_input, scratch.g_output);
  const auto rho = std::span<const std::uint8_t>(scratch.g_output).first<kSeedBytes>();
  const auto sigma = std::span<const std::uint8_t>(scratch.g_output).last<kSeedBytes>();

  std::uint8_t counter = 0;
  for (ml_kem::Polynomial& polynomial : scratch.secret) {
    ml_kem::prf_eta2(sigma, counter++, scratch.prf_output);
    ml_kem::sample_poly_cbd_eta2(scratch.prf_output, polynomial);
  }
  for (ml_kem::Polynomial& polynomial : scratch.error) {
    ml_kem::prf_eta2(sigma, counter++, scratch.prf_output);
    ml_kem::sample_poly_cbd_eta2(scratch.prf_output, polynomial);
  }
  for (ml_kem::Polynomial& polynomial : scratch.secret) ml_kem::ntt(polynomial);
  for (ml_kem::Polynomial& polynomial : scratch.error) ml_kem::ntt(polynomial);

  // t-hat[i] = sum_j A-hat[i][j] * s-hat[j] + e-hat[i], with A-hat[i][j] = SampleNTT(rho || j || i)
  // drawn one entry at a time rather than stored.
  for (std::size_t row = 0; row < kRank; ++row) {
    ml_kem::Polynomial& accumulator = public_vector[row];
    for (std::size_t column = 0; column < kRank; ++column) {
      ml_kem::sample_ntt(rho, static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), matrix_entry);
      ml_kem::multiply_ntts_accumulate(matrix_entry, scratch.secret[column], accumulator);
    }
    for (std::size_t n = 0; n < ml_kem::kDegree; ++n) {
      const std::int16_t product = ml_kem::multiply_montgomery(accumulator[n], kMontgomerySquare);
      accumulator[n] = ml_kem::barrett_reduce(static_cast<std::int16_t>(product + scratch.error[row][n]));
    }
  }

  ml_kem::byte_encode_12(public_vector, encryption_key.first<kEncodedVectorBytes>());
  for (std::size_t i = 0; i < kSeedBytes; ++i) encryption_key[kEncodedVectorBytes + i] = rho[i];
  ml_kem::byte_encode_12(scratch.secret, decryption_key);
}

}  // namespace

MlKem1024KeyPair MlKem1024KeyPair::from_seeds(std::span<const std::uint8_t, 32> d,
                                              std::span<const std::uint8_t, 32> z) {
  MlKem1024KeyPair key_pair;
  const std::span<std::uint8_t, kMlKem1024DecapsulationKeyBytes> decapsulation_key = key_pair.decapsulation_key_.bytes();
  pke_key_generation(d, key_pair.encapsulation_key_, decapsulation_key.first<kPkeDecryptionKeyBytes>());

  // dk = dk_PKE || ek || H(ek) || z
  std::size_t offset = kPkeDecryptionKeyBytes;
  for (std::uint8_t byte : key_pair.encapsulation_key_) decapsulation_key[offset++] = byte;
  keccak::sha3_256(key_pair.encapsulation_key_, decapsulation_key.subspan(offset).first<kHashBytes>());
  offset += kHashBytes;
  for (std::uint8_t byte : z) decapsulation_key[offset++] = byte;
  return key_pair;
}

}  // namespace tessal::pq
