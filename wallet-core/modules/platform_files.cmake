# The error type and path texts of the platform layer's file calls (POSIX
# here); the calls themselves are among the platform calls (platform_calls.cmake).
if(WIN32)
  set(TESSAL_PLATFORM_FILES_SOURCES src/platform/io_error_win32.cpp src/platform/path_text_win32.cpp
      src/platform/utf16_text.cpp)
else()
  set(TESSAL_PLATFORM_FILES_SOURCES src/platform/io_error_posix.cpp src/platform/path_text.cpp)
endif()
tessal_core_module(tessal_platform_files
  SOURCES ${TESSAL_PLATFORM_FILES_SOURCES}
  DEPS tessal_core_base)

tessal_test(platform_files_tests
  SOURCES tests/platform/files_test.cpp
  LIBS tessal_platform_files)
if(TARGET platform_files_tests)
  target_include_directories(platform_files_tests PRIVATE ${TESSAL_CORE_TESTS})
endif()
