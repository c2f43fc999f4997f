/*
 * Implements HKDF in its two RFC 5869 steps, each run as a separate call into OpenSSL's HKDF KDF
 * with a fresh fetch and context. hkdf_extract yields an HkdfPrk that remembers its hash.
 * hkdf_expand checks the requested length and the PRK size before deriving, and wipes the output
 * on any failure.
 */
#include "tessal/crypto/hkdf.hpp"

#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <array>
#include <memory>

namespace tessal::crypto {
namespace {

struct KdfFree {
  void operator()(EVP_KDF* kdf) const noexcept { EVP_KDF_free(kdf); }
};
struct KdfContextFree {
  void operator()(EVP_KDF_CTX* context) const noexcept { EVP_KDF_CTX_free(context); }
};

// Gives an empty name for a value outside the three enumerators.
[[nodiscard]] const char* digest_name(HkdfHash hash) noexcept {
  switch (hash) {
    case HkdfHash::Sha256:
      return "SHA256";
    case HkdfHash::Sha384:
      return "SHA384";
    case HkdfHash::Sha512:
      return "SHA512";
  }
  return "";
}

[[nodiscard]] OSSL_PARAM octet_parameter(const char* name, ByteView bytes) noexcept {
  // The library only reads octet-string inputs through this pointer. An empty
  // input still needs a non-null pointer, or the library reports it missing.
  static std::uint8_t empty_input = 0;
  void* data = bytes.empty() ? &empty_input : const_cast<std::uint8_t*>(bytes.data());
  return OSSL_PARAM_construct_octet_string(name, data, bytes.size());
}

// One HKDF step through OpenSSL's "HKDF" KDF in the given mode.
[[nodiscard]] bool run_hkdf(HkdfHash hash, int mode, ByteView key, ByteView salt, ByteView info,
                            std::span<std::uint8_t> output) noexcept {
  std::unique_ptr<EVP_KDF, KdfFree> kdf(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_HKDF, nullptr));
  if (!kdf) return false;
  std::unique_ptr<EVP_KDF_CTX, KdfContextFree> context(EVP_KDF_CTX_new(kdf.get()));
  if (!context) return false;

  // Six slots: the digest, the mode, the key, an optional salt, an optional info and the end
  // marker.
  std::array<OSSL_PARAM, 6> parameters{};
  std::size_t count = 0;
  parameters[count++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char*>(digest_name(hash)), 0);
  parameters[count++] = OSSL_PARAM_construct_int(OSSL_KDF_PARAM_MODE, &mode);
  parameters[count++] = octet_parameter(OSSL_KDF_PARAM_KEY, key);
  // An empty salt or info is left out of the list rather than passed as an empty string.
  if (!salt.empty()) parameters[count++] = octet_parameter(OSSL_KDF_PARAM_SALT, salt);
  if (!info.empty()) parameters[count++] = octet_parameter(OSSL_KDF_PARAM_INFO, info);
  parameters[count] = OSSL_PARAM_construct_end();

  return EVP_KDF_derive(context.get(), output.data(), output.size(), parameters.data()) == 1;
}

}  // namespace

Expected<HkdfPrk, HkdfError> hkdf_extract(HkdfHash hash, ByteView salt, ByteView input_keying_material) noexcept {
  // RFC 5869: a salt not provided is HashLen zero bytes; HMAC's key padding
  // makes an empty key equal to that, but we spell it out.
  const std::array<std::uint8_t, 64> zero_salt{};
  // A zero salt of the hash's length; 64 bytes covers SHA-512, the longest hash here, so SHA-384
  // takes the first 48.
  const ByteView effective_salt = salt.empty() ? ByteView(zero_salt.data(), hash_length(hash)) : salt;

  HkdfPrk prk(hash);
  // Only the first hash-length bytes of the PRK storage are filled.
  std::span<std::uint8_t> output = prk.storage_.bytes().first(hash_length(hash));
  if (!run_hkdf(hash, EVP_KDF_HKDF_MODE_EXTRACT_ONLY, input_keying_material, effective_salt, {}, output)) {
    return fail(HkdfError::Unavailable);
  }
  return prk;
}

Expected<void, HkdfError> hkdf_expand(const HkdfPrk& prk, ByteView info, std::span<std::uint8_t> output) noexcept {
  return hkdf_expand(prk.hash(), prk.bytes(), info, output);
}

Expected<void, HkdfError> hkdf_expand(HkdfHash hash, ByteView prk, ByteView info,
                                      std::span<std::uint8_t> output) noexcept {
  // Length checks come before any library call, and both failures still zero the output.
  if (output.size() > hkdf_max_output(hash)) {
    secure_wipe(output);
    return fail(HkdfError::OutputTooLong);
  }
  // For example, a 32-byte PRK is refused for SHA-384, which needs 48 bytes.
  if (prk.size() < hash_length(hash)) {
    secure_wipe(output);
    return fail(HkdfError::InvalidKey);
  }
  // An empty output needs no derivation and succeeds without calling the library.
  if (output.empty()) return {};
  if (!run_hkdf(hash, EVP_KDF_HKDF_MODE_EXPAND_ONLY, prk, {}, info, output)) {
    secure_wipe(output);
    return fail(HkdfError::Unavailable);
  }
  return {};
}

}  // namespace tessal::crypto
