# Sealing and opening note stores, up to a full one of 65,536 notes.
add_executable(bench_note_store ${CMAKE_CURRENT_LIST_DIR}/note_store_bench.cpp)
target_link_libraries(bench_note_store PRIVATE tessal_note_store tessal_platform_calls benchmark::benchmark_main)
tessal_warnings(bench_note_store)
