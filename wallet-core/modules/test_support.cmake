# Helpers shared by the wallet-core tests: hex, vector files.
if(TESSAL_BUILD_TESTS)
  add_library(core_test_support STATIC tests/support/test_support.cpp)
  target_include_directories(core_test_support PUBLIC ${TESSAL_CORE_TESTS}/support)
  target_link_libraries(core_test_support PUBLIC tessal_core_base nlohmann_json::nlohmann_json)
  target_compile_definitions(core_test_support PUBLIC TESSAL_TEST_VECTORS="${TESSAL_CORE_TESTS}/vectors")
endif()
