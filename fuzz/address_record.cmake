tessal_fuzz_target(address_record
  SOURCES address_record.cpp
  LIBS tessal_address_record)
