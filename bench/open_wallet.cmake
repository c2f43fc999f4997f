# The open job on a real wallet file and its note store beside one bare
# libargon2 run at the wallet's cost.
add_executable(bench_open_wallet ${CMAKE_CURRENT_LIST_DIR}/open_wallet_bench.cpp)
target_link_libraries(bench_open_wallet PRIVATE tessal_commands PkgConfig::ARGON2 tessal_platform_calls
  benchmark::benchmark_main)
tessal_warnings(bench_open_wallet)
