# Developer builds in a shared work tree may set TESSAL_SKIP_INCOMPLETE=ON to
# skip a target whose sources are not all written yet; CI never sets it.
option(TESSAL_SKIP_INCOMPLETE "Skip targets whose sources are missing (local work only)" OFF)
function(tessal_sources_present)
  foreach(source IN LISTS ARGN)
    if(NOT IS_ABSOLUTE ${source})
      set(source ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    endif()
    if(TESSAL_SKIP_INCOMPLETE AND NOT EXISTS ${source})
      message(WARNING "skipping a target: ${source} is missing")
      set(tessal_sources_present FALSE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(tessal_sources_present TRUE PARENT_SCOPE)
endfunction()

# Warnings for our own targets only; third-party headers come in as system includes.
function(tessal_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    -Wno-sign-conversion -Werror=return-type -Werror=unused-result)
endfunction()

# One test executable per module, each test a ctest entry carrying the subsystem
# label (LABEL core|commands|node|shell|frontend; core when omitted). Every test
# program links the wallet core's platform calls with their test seams.
function(tessal_test name)
  if(NOT TESSAL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL core)
  endif()
  tessal_sources_present(${T_SOURCES})
  if(NOT tessal_sources_present)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  tessal_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tessal_platform_calls_seamed GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} PROPERTIES LABELS ${T_LABEL} DISCOVERY_TIMEOUT 60)
endfunction()
