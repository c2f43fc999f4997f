#include "tessal/core/domain_hash.hpp"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

#include "tessal/core/constant_time.hpp"
#include "tessal/core/labels.hpp"
#include "tessal/core/secure_memory.hpp"

namespace tessal {
namespace {

struct DigestContextFree {
  void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};

// Fetched once: an implicit fetch on every initialisation costs more than
// hashing a short message.
const EVP_MD* sha3_384_method() {
  static const EVP_MD* const method = EVP_MD_fetch(nullptr, "SHA3-384", nullptr);
  return method;
}

class Sha3_384 {
 public:
  Sha3_384() : context_(EVP_MD_CTX_new()) {
    const EVP_MD* method = sha3_384_method();
    if (!context_ || !method || EVP_DigestInit_ex2(context_.get(), method, nullptr) != 1) abort_unavailable();
  }

  void update(ByteView bytes) {
    if (!bytes.empty() && EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()) != 1) abort_unavailable();
  }

  void update_length(std::size_t length) {
    std::uint8_t field[16];
    store_be128(field, length);
    update(field);
  }

  DomainDigest finish() {
    DomainDigest digest{};
    unsigned int written = 0;
    if (EVP_DigestFinal_ex(context_.get(), digest.data(), &written) != 1 || written != digest.size()) {
      abort_unavailable();
    }
    return digest;
  }

 private:
  // SHA3-384 is built into libcrypto and needs no provider lookup that could
  // fail at run time; a failure here means the library itself is broken.
  [[noreturn]] static void abort_unavailable() { throw std::runtime_error("SHA3-384 is unavailable in libcrypto"); }

  std::unique_ptr<EVP_MD_CTX, DigestContextFree> context_;
};

}  // namespace

DomainDigest domain_hash(ByteView label, ByteView extra, ByteView message) {
  Sha3_384 hash;
  hash.update(as_bytes(labels::kDomainHashPrefix));
  hash.update_length(label.size() + extra.size());
  hash.update_length(label.size());
  hash.update(label);
  hash.update_length(extra.size());
  hash.update(extra);
  hash.update_length(message.size());
  hash.update(message);
  return hash.finish();
}

bool operator==(const NoteCommitment& a, const NoteCommitment& b) noexcept {
  return ct::equal(a.bytes_, b.bytes_);
}

NoteCommitment note_commitment(const NetworkProfileId& network, uint128 amount,
                               std::span<const std::uint8_t, 32> blinding_factor,
                               std::span<const std::uint8_t, 32> spend_secret) {
  std::array<std::uint8_t, 112> message{};
  WipeGuard wipe([&message] { secure_wipe(message); });
  std::copy(network.bytes.begin(), network.bytes.end(), message.begin());
  store_be128(message.data() + 32, amount);
  std::copy(blinding_factor.begin(), blinding_factor.end(), message.begin() + 48);
  std::copy(spend_secret.begin(), spend_secret.end(), message.begin() + 80);
  return NoteCommitment(domain_hash(as_bytes(labels::kNoteCommitment), {}, message));
}

}  // namespace tessal
