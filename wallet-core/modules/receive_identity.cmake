# Receive identities: the primary address and sub-addresses derived from the
# seed, each with its signed address record.
tessal_core_module(tessal_receive_identity
  SOURCES src/receive_identity.cpp
  DEPS tessal_receive_keys tessal_address_record)

tessal_test(receive_identity_tests
  SOURCES tests/address/receive_identity_test.cpp tests/address/address_record_test.cpp
  LIBS tessal_receive_identity core_test_support OpenSSL::Crypto)
