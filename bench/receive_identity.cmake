# Deriving the primary receive identity: two HKDF-SHA-512 derivations, one
# ML-KEM-1024 and one ML-DSA-87 key generation and one signature. Every wallet
# open pays this on top of Argon2id.
add_executable(bench_receive_identity ${CMAKE_CURRENT_LIST_DIR}/receive_identity_bench.cpp)
target_link_libraries(bench_receive_identity PRIVATE tessal_receive_identity tessal_platform_calls
  benchmark::benchmark_main)
tessal_warnings(bench_receive_identity)
