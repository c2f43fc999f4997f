# The file calls of the platform layer (POSIX here) and their error type.
tessal_core_module(tessal_platform_files
  SOURCES src/platform/io_error_posix.cpp src/platform/path_text.cpp src/platform/files_posix.cpp
  DEPS tessal_core_base)

tessal_test(platform_files_tests
  SOURCES tests/platform/files_test.cpp
  LIBS tessal_platform_files)
if(TARGET platform_files_tests)
  target_include_directories(platform_files_tests PRIVATE ${TESSAL_CORE_TESTS})
endif()
