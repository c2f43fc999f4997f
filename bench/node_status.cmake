# The local node status check: the read deadline against slow and silent
# nodes, and the cost of reading a normal answer.
add_executable(bench_node_status ${CMAKE_CURRENT_LIST_DIR}/node_status_bench.cpp)
target_link_libraries(bench_node_status PRIVATE node_status_loopback_stub benchmark::benchmark_main)
tessal_warnings(bench_node_status)
