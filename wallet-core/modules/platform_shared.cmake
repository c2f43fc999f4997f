# UTF-8 <-> UTF-16 text (what the Windows side of the platform layer speaks),
# and the table of file cases that the Windows build (platform-win/) runs too.
tessal_core_module(tessal_utf16_text
  SOURCES src/platform/utf16_text.cpp)

# Declared once every module is known: the table drives the wallet-file primitives.
function(tessal_platform_shared_tests)
  if(TARGET tessal_wallet_files)
    # The cases where POSIX and Windows differ stand in files of their own per system.
    if(WIN32)
      set(os_cases tests/platform/files_win32_test.cpp tests/platform/os_random_win32_test.cpp
          tests/platform/wine_random_fill.cpp)
    else()
      set(os_cases tests/platform/files_posix_cases_test.cpp)
    endif()
    tessal_test(platform_shared_tests
      SOURCES tests/platform/file_cases_test.cpp tests/platform/utf16_text_test.cpp ${os_cases}
      LIBS tessal_wallet_files tessal_utf16_text)
    if(TARGET platform_shared_tests)
      target_include_directories(platform_shared_tests PRIVATE ${TESSAL_CORE_TESTS} ${TESSAL_CORE_SRC})
    endif()
  endif()
endfunction()
cmake_language(DEFER CALL tessal_platform_shared_tests)
