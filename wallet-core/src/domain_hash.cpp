/*
 * Provides domain-separated SHA3-384 hashing through OpenSSL, plus note commitments built on it.
 * domain_hash feeds a fixed prefix, then 16-byte big-endian lengths followed by the bytes of the
 * label, the extra and the message, so the same bytes split differently give different digests.
 * The SHA3-384 method is fetched once and shared across threads, while each hash gets its own
 * digest context. note_commitment packs the network id, amount, blinding factor and spend secret
 * into one message and hashes it under the commitment label.
 */
#include "tessal/core/domain_hash.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <atomic>
#include <memory>

#include "tessal/core/constant_time.hpp"
#include "tessal/core/labels.hpp"
#include "tessal/core/secure_memory.hpp"
#include "platform/planned_failure.hpp"

namespace tessal {
namespace {

struct DigestContextFree {
  void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};

// Fetched once it succeeds (an implicit fetch on every initialisation costs
// more than hashing a short message); a failed fetch is not kept, so the next
// call fetches again.
const EVP_MD* sha3_384_method() noexcept {
  static std::atomic<EVP_MD*> cached{nullptr};
  if (EVP_MD* method = cached.load(std::memory_order_acquire)) return method;
  // When the DigestFetch planned failure is set, the fetch is treated as failed.
  EVP_MD* fetched = TESSAL_PLANNED_FAILURE(DigestFetch) ? nullptr : EVP_MD_fetch(nullptr, "SHA3-384", nullptr);
  if (!fetched) return nullptr;
  EVP_MD* first = nullptr;
  // If another thread stored a method first, compare_exchange loads its pointer into first, which
  // is returned instead.
  if (cached.compare_exchange_strong(first, fetched, std::memory_order_acq_rel)) return fetched;
  EVP_MD_free(fetched);  // another thread's fetch was kept first
  return first;
}

class Sha3_384 {
 public:
  [[nodiscard]] bool start() noexcept {
    const EVP_MD* method = sha3_384_method();
    // Each start replaces any previous context, freeing it.
    context_.reset(EVP_MD_CTX_new());
    return method && context_ && !TESSAL_PLANNED_FAILURE(Digest) &&
           EVP_DigestInit_ex2(context_.get(), method, nullptr) == 1;
  }

  [[nodiscard]] bool update(ByteView bytes) noexcept {
    return bytes.empty() || EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()) == 1;
  }

  [[nodiscard]] bool update_length(std::size_t length) noexcept {
    std::uint8_t field[16];
    store_be128(field, length);
    return update(field);
  }

  [[nodiscard]] bool finish(DomainDigest& digest) noexcept {
    unsigned int written = 0;
    return EVP_DigestFinal_ex(context_.get(), digest.data(), &written) == 1 && written == digest.size();
  }

 private:
  std::unique_ptr<EVP_MD_CTX, DigestContextFree> context_;
};

}  // namespace

Expected<DomainDigest, DomainHashError> domain_hash(ByteView label, ByteView extra, ByteView message) noexcept {
  Sha3_384 hash;
  DomainDigest digest{};
  // Order: the prefix, the combined length, the label length and label, the extra length and
  // extra, then the message length and message. For example, a 5-byte label with no extra gives
  // length fields 5, 5 and 0.
  const bool hashed = hash.start() && hash.update(as_bytes(labels::kDomainHashPrefix)) &&
                      hash.update_length(label.size() + extra.size()) && hash.update_length(label.size()) &&
                      hash.update(label) && hash.update_length(extra.size()) && hash.update(extra) &&
                      hash.update_length(message.size()) && hash.update(message) && hash.finish(digest);
  if (!hashed) {
    ERR_clear_error();  // the library's reasons are not reported; leave none behind for later calls
    return fail(DomainHashError::Unavailable);
  }
  return digest;
}

bool operator==(const NoteCommitment& a, const NoteCommitment& b) noexcept {
  return ct::equal(a.bytes_, b.bytes_);
}

Expected<NoteCommitment, DomainHashError> note_commitment(const NetworkProfileId& network, uint128 amount,
                                                         std::span<const std::uint8_t, 32> blinding_factor,
                                                         std::span<const std::uint8_t, 32> spend_secret) noexcept {
  // Layout: the network id from byte 0, the amount as 16 big-endian bytes at 32, the blinding
  // factor at 48, and the spend secret at 80, ending at 112.
  std::array<std::uint8_t, 112> message{};
  // Wipes the message, which holds the spend secret, on every return path.
  WipeGuard wipe([&message] { secure_wipe(message); });
  std::copy(network.bytes.begin(), network.bytes.end(), message.begin());
  store_be128(message.data() + 32, amount);
  std::copy(blinding_factor.begin(), blinding_factor.end(), message.begin() + 48);
  std::copy(spend_secret.begin(), spend_secret.end(), message.begin() + 80);
  return domain_hash(as_bytes(labels::kNoteCommitment), {}, message).map([](const DomainDigest& digest) {
    return NoteCommitment(digest);
  });
}

}  // namespace tessal
