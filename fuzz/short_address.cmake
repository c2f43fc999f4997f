tessal_fuzz_target(short_address
  SOURCES short_address.cpp
  LIBS tessal_short_address)
