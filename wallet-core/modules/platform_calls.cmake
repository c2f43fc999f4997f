# The wallet core's calls out of the process: the OS random source, the file
# calls and the libcrypto digest under the domain hash. Their sources are
# compiled in two forms and every program links exactly one of them:
#   tessal_platform_calls         straight to the OS: the shipped program, the
#                                 benchmarks, the fuzz targets, the headless runners
#   tessal_platform_calls_seamed  with the test seams (fault_injection.hpp,
#                                 random_script.hpp): the test programs (tessal_test)
# No library links either form, so nothing the shipped program shares with the
# tests carries a seam. They are object libraries: their objects stand on the
# link line ahead of every library that calls them.
if(WIN32)
  set(TESSAL_PLATFORM_CALLS_SOURCES src/platform/os_random_win32.cpp src/platform/files_win32.cpp)
else()
  set(TESSAL_PLATFORM_CALLS_SOURCES src/platform/os_random_posix.cpp src/platform/files_posix.cpp)
endif()
list(APPEND TESSAL_PLATFORM_CALLS_SOURCES src/domain_hash.cpp)

set(TESSAL_PLATFORM_CALLS_FORMS tessal_platform_calls)
if(TESSAL_BUILD_TESTS)
  list(APPEND TESSAL_PLATFORM_CALLS_FORMS tessal_platform_calls_seamed)
endif()
foreach(form IN LISTS TESSAL_PLATFORM_CALLS_FORMS)
  add_library(${form} OBJECT ${TESSAL_PLATFORM_CALLS_SOURCES})
  target_include_directories(${form} PRIVATE ${TESSAL_CORE_SRC})
  target_link_libraries(${form} PUBLIC tessal_platform_files tessal_core_base OpenSSL::Crypto)
  tessal_warnings(${form})
endforeach()
if(TESSAL_BUILD_TESTS)
  target_sources(tessal_platform_calls_seamed PRIVATE src/platform/fault_injection.cpp)
  target_compile_definitions(tessal_platform_calls_seamed PRIVATE TESSAL_TEST_SEAMS)
endif()
