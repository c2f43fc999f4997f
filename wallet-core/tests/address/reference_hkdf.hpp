// One-shot HKDF-SHA-512 and SHA-256 straight from libcrypto, for checking the
// wallet's own derivations against an independent computation.
#pragma once

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "tessal/core/bytes.hpp"

namespace tessal::test {

inline std::vector<std::uint8_t> reference_hkdf_sha512(ByteView salt, ByteView input, ByteView info,
                                                       std::size_t length) {
  // The context keeps its own reference to the fetched algorithm, so that handle can be freed
  // right after creating the context.
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
  EVP_KDF_CTX* context = EVP_KDF_CTX_new(kdf);
  EVP_KDF_free(kdf);
  // A writable array because the parameter constructor takes a non-const char pointer. A size of 0
  // makes it use the string's own length.
  char digest[] = "SHA512";
  // The const_casts are there only because OSSL_PARAM holds non-const pointers; derivation reads
  // these buffers.
  const OSSL_PARAM parameters[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<std::uint8_t*>(salt.data()), salt.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(input.data()), input.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<std::uint8_t*>(info.data()), info.size()),
      OSSL_PARAM_construct_end(),
  };
  std::vector<std::uint8_t> output(length);
  // Parameters are applied and the output produced in one call. The context is freed before the
  // status check, so a failure path does not leak it.
  const int status = EVP_KDF_derive(context, output.data(), output.size(), parameters);
  EVP_KDF_CTX_free(context);
  if (status != 1) throw std::runtime_error("HKDF failed");
  return output;
}

inline std::vector<std::uint8_t> sha256(ByteView bytes) {
  std::vector<std::uint8_t> digest(32);
  unsigned int size = 0;
  // The size written back is not checked; the buffer already holds the 32 bytes SHA-256 produces.
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  return digest;
}

// Joins the parts in the given order, e.g. label, then network bytes, then indices.
inline std::vector<std::uint8_t> concat(std::initializer_list<ByteView> parts) {
  std::vector<std::uint8_t> out;
  for (const ByteView part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Eight bytes, first then second, each big-endian: (2, 9) gives 00 00 00 02 00 00 00 09.
inline std::vector<std::uint8_t> be32_pair(std::uint32_t first, std::uint32_t second) {
  std::vector<std::uint8_t> out(8);
  store_be32(out.data(), first);
  store_be32(out.data() + 4, second);
  return out;
}

}  // namespace tessal::test
