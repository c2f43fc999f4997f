# Seal and unseal of the wallet seed beside one bare Argon2id run.
add_executable(bench_seed_vault ${CMAKE_CURRENT_LIST_DIR}/seed_vault_bench.cpp)
target_link_libraries(bench_seed_vault PRIVATE tessal_seed_vault tessal_platform_calls benchmark::benchmark_main)
tessal_warnings(bench_seed_vault)
