# Short addresses: base64url without padding, identity address and network
# tag, the 80-character text and its parser.
tessal_core_module(tessal_short_address
  SOURCES src/base64url.cpp src/short_address.cpp
  DEPS tessal_domain_hash)

tessal_test(short_address_tests
  SOURCES tests/address/base64url_test.cpp tests/address/short_address_test.cpp
  LIBS tessal_short_address core_test_support OpenSSL::Crypto)
