/*
 * Initialises OpenSSL's crypto library and loads its configuration file.
 */
#include "tessal/crypto/library.hpp"

#include <openssl/crypto.h>

namespace tessal::crypto {

void initialize_crypto_library() noexcept { OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr); }

}  // namespace tessal::crypto
