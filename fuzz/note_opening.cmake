tessal_fuzz_target(note_opening
  SOURCES note_opening.cpp
  LIBS tessal_note_opening)
