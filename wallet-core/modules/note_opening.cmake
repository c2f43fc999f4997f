# The note opening: the 86-byte secret that opens a note commitment.
tessal_core_module(tessal_note_opening
  SOURCES src/note_opening.cpp
  DEPS tessal_core_base)

tessal_test(note_opening_tests
  SOURCES tests/note_opening_test.cpp
  LIBS tessal_note_opening core_test_support)
