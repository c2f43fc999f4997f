// AES-256-GCM (NIST SP 800-38D) over OpenSSL EVP, with a 96-bit nonce and a
// 128-bit tag, encrypting and decrypting in place.
//
// References: NIST SP 800-38D, sections 7.1 (GCM-AE) and 7.2 (GCM-AD).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "tessal/core/bytes.hpp"
#include "tessal/core/expected.hpp"
#include "tessal/core/secure_memory.hpp"

struct evp_cipher_ctx_st;

namespace tessal::crypto {

inline constexpr std::size_t kAesGcmKeyBytes = 32;
inline constexpr std::size_t kAesGcmNonceBytes = 12;
inline constexpr std::size_t kAesGcmTagBytes = 16;

using AesGcmNonce = std::span<const std::uint8_t, kAesGcmNonceBytes>;

enum class AeadError : std::uint8_t {
  Unavailable,           // the cipher could not be set up
  BufferTooSmall,        // no room for the tag, or less than a tag to open
  Failed,                // the library refused the operation
  AuthenticationFailed,  // the tag does not match: wrong key or altered data
};

// One AES-256-GCM key, set up once and used for any number of operations.
// The library's copy of the key schedule is cleansed when this is destroyed.
class Aes256Gcm {
 public:
  [[nodiscard]] static Expected<Aes256Gcm, AeadError> create(std::span<const std::uint8_t, kAesGcmKeyBytes> key) noexcept;

  Aes256Gcm(Aes256Gcm&&) noexcept;
  Aes256Gcm& operator=(Aes256Gcm&&) noexcept;
  ~Aes256Gcm();

  // Encrypts `text` in place and writes the tag.
  [[nodiscard]] Expected<void, AeadError> encrypt(AesGcmNonce nonce, ByteView associated_data,
                                                  std::span<std::uint8_t> text,
                                                  std::span<std::uint8_t, kAesGcmTagBytes> tag) noexcept;

  // Decrypts `text` in place and checks the tag. On any failure `text` is
  // wiped, so no unauthenticated plaintext is ever released.
  [[nodiscard]] Expected<void, AeadError> decrypt(AesGcmNonce nonce, ByteView associated_data,
                                                  std::span<std::uint8_t> text,
                                                  std::span<const std::uint8_t, kAesGcmTagBytes> tag) noexcept;

  // Encrypts the whole buffer and appends the tag. The buffer must already
  // have the capacity for the tag: it is never reallocated, so no copy of the
  // plaintext is left behind.
  [[nodiscard]] Expected<void, AeadError> encrypt_appending_tag(AesGcmNonce nonce, ByteView associated_data,
                                                                SecureBytes& buffer) noexcept;

  // Opens ciphertext followed by its tag; on success the buffer holds the
  // plaintext alone. On failure the buffer is wiped over its whole capacity
  // and left empty.
  [[nodiscard]] Expected<void, AeadError> decrypt_removing_tag(AesGcmNonce nonce, ByteView associated_data,
                                                               SecureBytes& buffer) noexcept;

 private:
  struct ContextFree {
    void operator()(evp_cipher_ctx_st* context) const noexcept;
  };
  explicit Aes256Gcm(std::unique_ptr<evp_cipher_ctx_st, ContextFree> context) noexcept;

  std::unique_ptr<evp_cipher_ctx_st, ContextFree> context_;
};

// Wipes a buffer over its whole capacity (the spare room first, then the
// content) and empties it.
void wipe_buffer_capacity(SecureBytes& buffer) noexcept;

}  // namespace tessal::crypto
