# The fixed-bytes wallet file, note store and backup under tests/vectors/own/:
# their test, and the program that made them from their fixed inputs.
function(tessal_golden_files_targets)
  if(TESSAL_BUILD_TESTS AND TARGET tessal_wallet_file_ops)
    tessal_test(golden_files_tests
      SOURCES tests/golden/golden_files_test.cpp
      LIBS tessal_wallet_file_ops core_test_support)
    add_executable(make_golden_files tests/golden/make_golden_files.cpp)
    # It seals with the fixed salts and nonces through the random script.
    target_link_libraries(make_golden_files PRIVATE tessal_wallet_file_ops tessal_platform_calls_seamed)
    tessal_warnings(make_golden_files)
    foreach(target golden_files_tests make_golden_files)
      if(TARGET ${target})
        target_include_directories(${target} PRIVATE ${TESSAL_CORE_SRC})
      endif()
    endforeach()
  endif()
endfunction()
cmake_language(DEFER CALL tessal_golden_files_targets)
