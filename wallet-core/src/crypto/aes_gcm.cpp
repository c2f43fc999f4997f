/*
 * Performs AES-256-GCM authenticated encryption in place over one OpenSSL cipher context. create
 * sets the cipher, the nonce length and the key once. Each encrypt or decrypt then restarts that
 * same context with only a new nonce and direction, feeds the associated data, transforms the
 * text, and produces or checks the tag. The appending and removing variants work on a SecureBytes
 * buffer whose tail holds the tag. Every failing decrypt and buffer path wipes the text, so no
 * partial or unauthenticated plaintext is left behind.
 */
#include "tessal/crypto/aes_gcm.hpp"

#include <openssl/evp.h>

#include <limits>

namespace tessal::crypto {
namespace {

// OpenSSL takes lengths as int, so anything larger is refused rather than truncated by the cast.
[[nodiscard]] bool fits_int(std::size_t length) noexcept {
  return length <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

enum class Direction : int { Decrypt = 0, Encrypt = 1 };

// Starts one message: the key stays, the nonce and the direction are new.
[[nodiscard]] bool start_message(EVP_CIPHER_CTX* context, AesGcmNonce nonce, Direction direction) noexcept {
  // The null cipher and key keep the ones set by create.
  return EVP_CipherInit_ex(context, nullptr, nullptr, nullptr, nonce.data(), static_cast<int>(direction)) == 1;
}

[[nodiscard]] bool feed_associated_data(EVP_CIPHER_CTX* context, ByteView associated_data) noexcept {
  if (associated_data.empty()) return true;
  if (!fits_int(associated_data.size())) return false;
  int written = 0;
  return EVP_CipherUpdate(context, nullptr, &written, associated_data.data(),
                          static_cast<int>(associated_data.size())) == 1;
}

// GCM is a stream mode, so every input byte must come straight back out; a short count is a
// failure.
[[nodiscard]] bool transform_in_place(EVP_CIPHER_CTX* context, std::span<std::uint8_t> text) noexcept {
  if (text.empty()) return true;
  if (!fits_int(text.size())) return false;
  int written = 0;
  return EVP_CipherUpdate(context, text.data(), &written, text.data(), static_cast<int>(text.size())) == 1 &&
         static_cast<std::size_t>(written) == text.size();
}

}  // namespace

void Aes256Gcm::ContextFree::operator()(evp_cipher_ctx_st* context) const noexcept {
  // Freeing resets the context, which cleanses the key schedule.
  EVP_CIPHER_CTX_free(context);
}

Aes256Gcm::Aes256Gcm(std::unique_ptr<evp_cipher_ctx_st, ContextFree> context) noexcept
    : context_(std::move(context)) {}
Aes256Gcm::Aes256Gcm(Aes256Gcm&&) noexcept = default;
Aes256Gcm& Aes256Gcm::operator=(Aes256Gcm&&) noexcept = default;
Aes256Gcm::~Aes256Gcm() = default;

Expected<Aes256Gcm, AeadError> Aes256Gcm::create(std::span<const std::uint8_t, kAesGcmKeyBytes> key) noexcept {
  std::unique_ptr<evp_cipher_ctx_st, ContextFree> context(EVP_CIPHER_CTX_new());
  if (!context) return fail(AeadError::Unavailable);
  // The nonce length must be set before a key or nonce is supplied, so the key goes in a third
  // call; the nonce arrives per message.
  if (EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, 1) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kAesGcmNonceBytes), nullptr) != 1 ||
      EVP_CipherInit_ex(context.get(), nullptr, nullptr, key.data(), nullptr, 1) != 1) {
    return fail(AeadError::Unavailable);
  }
  return Aes256Gcm(std::move(context));
}

Expected<void, AeadError> Aes256Gcm::encrypt(AesGcmNonce nonce, ByteView associated_data,
                                             std::span<std::uint8_t> text,
                                             std::span<std::uint8_t, kAesGcmTagBytes> tag) noexcept {
  EVP_CIPHER_CTX* context = context_.get();
  int final_written = 0;
  // GCM finalisation writes no bytes, and the tag can only be read after it.
  if (!start_message(context, nonce, Direction::Encrypt) || !feed_associated_data(context, associated_data) ||
      !transform_in_place(context, text) || EVP_CipherFinal_ex(context, nullptr, &final_written) != 1 ||
      final_written != 0 ||
      EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag.size()), tag.data()) != 1) {
    return fail(AeadError::Failed);
  }
  return {};
}

Expected<void, AeadError> Aes256Gcm::decrypt(AesGcmNonce nonce, ByteView associated_data,
                                             std::span<std::uint8_t> text,
                                             std::span<const std::uint8_t, kAesGcmTagBytes> tag) noexcept {
  EVP_CIPHER_CTX* context = context_.get();
  // The library only reads the expected tag, through a non-const pointer.
  void* expected_tag = const_cast<std::uint8_t*>(tag.data());
  // The expected tag must be set before finalisation, which is where the tag gets verified.
  if (!start_message(context, nonce, Direction::Decrypt) || !feed_associated_data(context, associated_data) ||
      !transform_in_place(context, text) ||
      EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag.size()), expected_tag) != 1) {
    secure_wipe(text);
    return fail(AeadError::Failed);
  }
  int final_written = 0;
  // Failures before this point are reported as Failed, and a failing finalisation as
  // AuthenticationFailed; both wipe the text.
  if (EVP_CipherFinal_ex(context, nullptr, &final_written) != 1 || final_written != 0) {
    secure_wipe(text);
    return fail(AeadError::AuthenticationFailed);
  }
  return {};
}

Expected<void, AeadError> Aes256Gcm::encrypt_appending_tag(AesGcmNonce nonce, ByteView associated_data,
                                                           SecureBytes& buffer) noexcept {
  const std::size_t text_size = buffer.size();
  // The caller must leave spare capacity for the tag. For example, 32 bytes of text need a
  // capacity of at least 32 + kAesGcmTagBytes.
  if (buffer.capacity() - text_size < kAesGcmTagBytes) return fail(AeadError::BufferTooSmall);
  buffer.resize(text_size + kAesGcmTagBytes);  // within capacity: no reallocation
  std::span<std::uint8_t> whole(buffer);
  auto encrypted = encrypt(nonce, associated_data, whole.first(text_size),
                           whole.subspan(text_size).first<kAesGcmTagBytes>());
  // On failure, the text and its spare room are wiped and the buffer is left empty.
  if (!encrypted) wipe_buffer_capacity(buffer);
  return encrypted;
}

Expected<void, AeadError> Aes256Gcm::decrypt_removing_tag(AesGcmNonce nonce, ByteView associated_data,
                                                          SecureBytes& buffer) noexcept {
  // Even a too-short buffer is wiped, so every failure leaves the buffer empty.
  if (buffer.size() < kAesGcmTagBytes) {
    wipe_buffer_capacity(buffer);
    return fail(AeadError::BufferTooSmall);
  }
  const std::size_t text_size = buffer.size() - kAesGcmTagBytes;
  std::span<std::uint8_t> whole(buffer);
  auto decrypted = decrypt(nonce, associated_data, whole.first(text_size),
                           std::span<const std::uint8_t>(whole).subspan(text_size).first<kAesGcmTagBytes>());
  if (!decrypted) {
    wipe_buffer_capacity(buffer);
    return decrypted;
  }
  // The tag bytes are zeroed before the shrink, so the buffer's spare capacity keeps no copy of
  // them.
  secure_wipe(whole.subspan(text_size));
  buffer.resize(text_size);
  return {};
}

// The buffer ends with size zero and its capacity unchanged.
void wipe_buffer_capacity(SecureBytes& buffer) noexcept {
  buffer.resize(buffer.capacity());  // zero-fills the spare room without reallocating
  secure_wipe(buffer);
  buffer.clear();
}

}  // namespace tessal::crypto
