# ML-DSA-87 key generation, signing and verification.
add_executable(bench_ml_dsa ${CMAKE_CURRENT_LIST_DIR}/pq_ml_dsa.cpp)
target_include_directories(bench_ml_dsa PRIVATE ${PROJECT_SOURCE_DIR}/wallet-core/src)
target_link_libraries(bench_ml_dsa PRIVATE tessal_ml_dsa tessal_platform_calls benchmark::benchmark_main)
tessal_warnings(bench_ml_dsa)
