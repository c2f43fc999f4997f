tessal_fuzz_target(note_store
  SOURCES note_store.cpp
  LIBS tessal_note_store)
