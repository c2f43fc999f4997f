# The domain hash (SHA3-384 under a label). Its source is compiled with the
# platform calls (platform_calls.cmake), in the form each program links.
add_library(tessal_domain_hash INTERFACE)
target_link_libraries(tessal_domain_hash INTERFACE tessal_core_base OpenSSL::Crypto)

tessal_test(domain_hash_tests
  SOURCES tests/domain_hash_test.cpp
  LIBS tessal_domain_hash core_test_support)
