# The bare WebKitGTK window that bench/window_draw.py compares the wallet's
# window with (a plain static page; no Google Benchmark, run by the script).
pkg_check_modules(BENCH_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0)
add_executable(bench_webkit_window ${CMAKE_CURRENT_LIST_DIR}/webkit_window_baseline.c)
target_link_libraries(bench_webkit_window PRIVATE PkgConfig::BENCH_WEBKIT)
target_compile_options(bench_webkit_window PRIVATE -Wall -Wextra -Wpedantic)
