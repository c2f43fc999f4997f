# Crypto primitives of the wallet core: Argon2id (libargon2), AES-256-GCM,
# HKDF and HMAC (OpenSSL 3).
tessal_core_module(tessal_crypto
  SOURCES src/crypto/argon2id.cpp src/crypto/aes_gcm.cpp src/crypto/hkdf.cpp src/crypto/hmac.cpp src/crypto/library.cpp
  DEPS tessal_core_base OpenSSL::Crypto PkgConfig::ARGON2)

tessal_test(crypto_tests
  SOURCES tests/crypto/argon2id_test.cpp tests/crypto/aes_gcm_test.cpp tests/crypto/hkdf_test.cpp
          tests/crypto/hmac_test.cpp
  LIBS tessal_crypto core_test_support)
