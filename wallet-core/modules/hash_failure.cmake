# Tests of a failing libcrypto digest under the domain hash and all its callers.
function(tessal_hash_failure_tests)
  if(TARGET tessal_wallet_file_ops AND TARGET tessal_receive_identity)
    tessal_test(hash_failure_tests
      SOURCES tests/hashing/hash_failure_test.cpp tests/note_store/note_store_fixtures.cpp
      LIBS tessal_wallet_file_ops tessal_receive_identity core_test_support OpenSSL::Crypto)
    if(TARGET hash_failure_tests)
      target_include_directories(hash_failure_tests PRIVATE ${TESSAL_CORE_TESTS})
    endif()
  endif()
  tessal_test(digest_fetch_tests
    SOURCES tests/hashing/digest_fetch_test.cpp
    LIBS tessal_domain_hash)
endfunction()
cmake_language(DEFER CALL tessal_hash_failure_tests)
