# The encrypted note store (read all versions, seal version 4) and the
# in-memory note store.
tessal_core_module(tessal_note_store
  SOURCES src/note_store/private_note.cpp src/note_store/output_key_set.cpp src/note_store/note_store_error.cpp
          src/note_store/store_key.cpp src/note_store/note_record.cpp src/note_store/open_note_store.cpp
          src/note_store/seal_note_store.cpp src/note_store/note_store.cpp
  DEPS tessal_note_opening tessal_domain_hash tessal_crypto tessal_core_base)

tessal_test(note_store_tests
  SOURCES tests/note_store/note_store_fixtures.cpp tests/note_store/allocation_counter.cpp
          tests/note_store/output_key_set_test.cpp tests/note_store/note_store_error_test.cpp
          tests/note_store/container_test.cpp tests/note_store/open_test.cpp tests/note_store/seal_test.cpp
          tests/note_store/in_memory_test.cpp
  LIBS tessal_note_store core_test_support OpenSSL::Crypto)
