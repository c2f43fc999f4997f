# Keccak-f[1600]: SHAKE128/256 with incremental squeeze, SHA3-256/512 for the post-quantum schemes.
tessal_core_module(tessal_keccak
  SOURCES src/pq/keccak.cpp
  DEPS tessal_core_base)

tessal_test(keccak_tests
  SOURCES tests/pq/keccak_test.cpp
  LIBS tessal_keccak core_test_support OpenSSL::Crypto)
if(TARGET keccak_tests)
  target_include_directories(keccak_tests PRIVATE ${TESSAL_CORE_SRC})
endif()
