tessal_core_module(tessal_domain_hash
  SOURCES src/domain_hash.cpp
  DEPS tessal_core_base OpenSSL::Crypto)

tessal_test(domain_hash_tests
  SOURCES tests/domain_hash_test.cpp
  LIBS tessal_domain_hash core_test_support)
