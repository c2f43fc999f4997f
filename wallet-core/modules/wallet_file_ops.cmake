# Complete wallet-file operations: open, create, password change, backup, and
# the note-store file beside a wallet.
tessal_core_module(tessal_wallet_file_ops
  SOURCES src/wallet_file_ops/wallet_files_open.cpp src/wallet_file_ops/note_store_files.cpp
          src/wallet_file_ops/backup_files.cpp
  DEPS tessal_wallet_files tessal_backup_bundle tessal_note_store tessal_seed_vault tessal_platform_files)

# Declared once every module is known: the tests need the seed vault library.
function(tessal_wallet_file_ops_tests)
  if(TARGET tessal_seed_vault AND TARGET tessal_note_store)
    tessal_test(wallet_file_ops_tests
      SOURCES tests/files/wallet_file_ops_test.cpp tests/files/note_store_files_test.cpp
              tests/note_store/note_store_fixtures.cpp
      LIBS tessal_wallet_file_ops core_test_support OpenSSL::Crypto)
    tessal_test(password_change_tests
      SOURCES tests/files/password_change_test.cpp tests/note_store/note_store_fixtures.cpp
      LIBS tessal_wallet_file_ops core_test_support OpenSSL::Crypto)
    foreach(target wallet_file_ops_tests password_change_tests)
      if(TARGET ${target})
        target_include_directories(${target} PRIVATE ${TESSAL_CORE_TESTS})
      endif()
    endforeach()
  endif()
endfunction()
cmake_language(DEFER CALL tessal_wallet_file_ops_tests)
