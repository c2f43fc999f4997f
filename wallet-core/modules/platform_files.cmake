# The file calls of the platform layer (POSIX here) and their error type.
if(WIN32)
  set(TESSAL_PLATFORM_FILES_SOURCES src/platform/io_error_win32.cpp src/platform/path_text_win32.cpp
      src/platform/files_win32.cpp src/platform/utf16_text.cpp)
else()
  set(TESSAL_PLATFORM_FILES_SOURCES src/platform/io_error_posix.cpp src/platform/path_text.cpp
      src/platform/files_posix.cpp)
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
