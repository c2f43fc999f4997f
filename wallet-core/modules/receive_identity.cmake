# Receive identities: the primary address and sub-addresses derived from the
# seed, each with its signed address record.
tessal_core_module(tessal_receive_identity
  SOURCES src/receive_identity.cpp
  DEPS tessal_receive_keys tessal_address_record)
