# The backup bundle: a sealed seed and a note store bound by an HMAC-SHA-384
# tag keyed from the seed; BackupError.
tessal_core_module(tessal_backup_bundle
  SOURCES src/backup_bundle/backup_bundle.cpp src/backup_bundle/backup_mac.cpp src/backup_bundle/backup_error.cpp
  DEPS tessal_seed_vault tessal_note_store tessal_crypto tessal_core_base)

# Declared once every module is known: the tests need the seed vault library.
function(tessal_backup_bundle_tests)
  if(TARGET tessal_seed_vault AND TARGET tessal_note_store)
    tessal_test(backup_bundle_tests
      SOURCES tests/backup/backup_bundle_test.cpp
      LIBS tessal_backup_bundle core_test_support)
  endif()
endfunction()
cmake_language(DEFER CALL tessal_backup_bundle_tests)
