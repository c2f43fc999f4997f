# Signed address records: format, parsing and the checks a recipient's record
# must pass against its short address.
tessal_core_module(tessal_address_record
  SOURCES src/address_record.cpp
  DEPS tessal_short_address tessal_ml_dsa)
