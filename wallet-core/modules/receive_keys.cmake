# Receive keys: the ML-KEM-1024 note-receive key and the ML-DSA-87 identity
# key of every address, derived from the wallet seed with HKDF-SHA-512.
tessal_core_module(tessal_receive_keys
  SOURCES src/receive_keys.cpp
  DEPS tessal_crypto tessal_ml_kem tessal_ml_dsa)

tessal_test(receive_keys_tests
  SOURCES tests/address/receive_keys_test.cpp
  LIBS tessal_receive_keys core_test_support OpenSSL::Crypto)
