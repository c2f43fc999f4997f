/*
 * Computes HMAC-SHA384 over OpenSSL's EVP_MAC. create fetches HMAC and keys a context with
 * SHA-384. update streams message parts into it, and a sticky failed_ flag makes any failed update
 * surface as an error from finish. hmac_sha384 runs the three steps once, and tag checks go
 * through ct::equal.
 */
#include "tessal/crypto/hmac.hpp"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include "tessal/core/constant_time.hpp"

namespace tessal::crypto {
namespace {

struct MacFree {
  void operator()(EVP_MAC* mac) const noexcept { EVP_MAC_free(mac); }
};

}  // namespace

void HmacSha384::ContextFree::operator()(evp_mac_ctx_st* context) const noexcept {
  // Freeing cleanses the keyed state.
  EVP_MAC_CTX_free(context);
}

HmacSha384::HmacSha384(std::unique_ptr<evp_mac_ctx_st, ContextFree> context) noexcept
    : context_(std::move(context)) {}
HmacSha384::HmacSha384(HmacSha384&&) noexcept = default;
HmacSha384& HmacSha384::operator=(HmacSha384&&) noexcept = default;
HmacSha384::~HmacSha384() = default;

Expected<HmacSha384, MacError> HmacSha384::create(ByteView key) noexcept {
  std::unique_ptr<EVP_MAC, MacFree> mac(EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr));
  if (!mac) return fail(MacError::Unavailable);
  std::unique_ptr<evp_mac_ctx_st, ContextFree> context(EVP_MAC_CTX_new(mac.get()));
  if (!context) return fail(MacError::Unavailable);

  const OSSL_PARAM parameters[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>("SHA384"), 0),
      OSSL_PARAM_construct_end(),
  };
  // An empty key still needs a non-null pointer.
  static const std::uint8_t empty_key = 0;
  const std::uint8_t* key_bytes = key.empty() ? &empty_key : key.data();
  if (EVP_MAC_init(context.get(), key_bytes, key.size(), parameters) != 1) return fail(MacError::Unavailable);
  return HmacSha384(std::move(context));
}

void HmacSha384::update(ByteView message) noexcept {
  // After a failure, later parts are ignored, since the tag can no longer be right.
  if (failed_ || message.empty()) return;
  if (EVP_MAC_update(context_.get(), message.data(), message.size()) != 1) failed_ = true;
}

Expected<HmacSha384Tag, MacError> HmacSha384::finish() noexcept {
  HmacSha384Tag tag{};
  std::size_t written = 0;
  // The tag must be written at full size; a short write counts as a failure and marks the object
  // failed.
  if (failed_ || EVP_MAC_final(context_.get(), tag.data(), &written, tag.size()) != 1 || written != tag.size()) {
    failed_ = true;
    return fail(MacError::Unavailable);
  }
  return tag;
}

// The context is freed on return, whichever step fails.
Expected<HmacSha384Tag, MacError> hmac_sha384(ByteView key, ByteView message) noexcept {
  auto mac = HmacSha384::create(key);
  if (!mac) return fail(mac.error());
  mac->update(message);
  return mac->finish();
}

bool hmac_sha384_tag_matches(const HmacSha384Tag& expected, ByteView received) noexcept {
  return ct::equal(expected, received);
}

}  // namespace tessal::crypto
