# Script mode: fails when the shipped program carries anything of its test
# variant (WebDriver automation, the fatal box's test hooks, the hooks a test
# sets through the environment) or of the wallet core's test seams (the fault
# plan on the platform calls, the scripted random bytes).
#   -DPROGRAM=<the shipped executable> [-DNM=<nm>]
if(NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "no program at ${PROGRAM}")
endif()
if(NOT NM)
  set(NM nm)
endif()

set(findings "")

# The test seams' names: their functions, types, state and source files.
set(seam_pattern "fault_injection|injected_failure|PlatformCall|ScopedFault|ScopedCallAction")
string(APPEND seam_pattern "|random_script|ScopedRandomScript|draw_from_script")

# Symbols: the functions it imports and the ones it defines (demangled).
set(symbol_pattern "automation|test_hook|TestHook|test_variant|${seam_pattern}")
foreach(listing "--dynamic;--undefined-only" "--demangle;--defined-only")
  execute_process(COMMAND "${NM}" ${listing} "${PROGRAM}" OUTPUT_VARIABLE symbols RESULT_VARIABLE result
                  ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} ${listing} failed: ${errors}")
  endif()
  string(REPLACE ";" "," symbols "${symbols}")
  string(REPLACE "\n" ";" symbols "${symbols}")
  foreach(line IN LISTS symbols)
    if(line MATCHES "${symbol_pattern}")
      list(APPEND findings "symbol: ${line}")
    endif()
  endforeach()
endforeach()

# Texts anywhere in the file: signal and property names of the automation
# interface, the test variant's environment variables, the names of its own
# source files and of the seams' (in its debug information and fault
# locations), the seams' mangled names.
file(STRINGS "${PROGRAM}" texts
     REGEX "automation|TESSAL_TEST_|create-web-view|test_hook|program_variant_test|test_main\\.cpp|${seam_pattern}")
foreach(text IN LISTS texts)
  list(APPEND findings "text: ${text}")
endforeach()

if(findings)
  list(REMOVE_DUPLICATES findings)
  list(LENGTH findings count)
  string(REPLACE ";" "\n  " listed "${findings}")
  message(FATAL_ERROR "${PROGRAM} carries ${count} trace(s) of the test variant or the test seams:\n  ${listed}")
endif()
message(STATUS "${PROGRAM}: no trace of the test variant or the test seams")
