# ML-KEM-1024 key generation and the Keccak sponge under it.
add_executable(bench_ml_kem ${CMAKE_CURRENT_SOURCE_DIR}/pq_ml_kem.cpp)
target_include_directories(bench_ml_kem PRIVATE ${PROJECT_SOURCE_DIR}/wallet-core/src)
target_link_libraries(bench_ml_kem PRIVATE tessal_ml_kem benchmark::benchmark_main)
tessal_warnings(bench_ml_kem)
