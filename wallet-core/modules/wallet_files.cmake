# Wallet file storage: the size-limited read, the atomic replace, the
# create-new that never replaces, the note-store name, and WalletCoreError.
tessal_core_module(tessal_wallet_files
  SOURCES src/wallet_files/wallet_files.cpp src/wallet_files/temporary_names.cpp
          src/wallet_files/wallet_core_error.cpp
  DEPS tessal_platform_files tessal_backup_bundle tessal_seed_vault tessal_note_store)

# Declared once every module is known: the error texts embed the seed vault's
# and the note store's, so the tests need both libraries.
function(tessal_wallet_files_tests)
  if(TARGET tessal_seed_vault AND TARGET tessal_note_store)
    tessal_test(wallet_files_tests
      SOURCES tests/files/wallet_files_test.cpp tests/note_store/allocation_counter.cpp
      LIBS tessal_wallet_files)
    if(TARGET wallet_files_tests)
      target_include_directories(wallet_files_tests PRIVATE ${TESSAL_CORE_TESTS})
    endif()
  endif()
endfunction()
cmake_language(DEFER CALL tessal_wallet_files_tests)
