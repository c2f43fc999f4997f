tessal_fuzz_target(canonical_recovery_phrase
  SOURCES canonical_recovery_phrase.cpp
  LIBS tessal_recovery_phrase)
