parlane_bench(bench_runner ${CMAKE_CURRENT_SOURCE_DIR}/RunnerLatency.cpp)
target_link_libraries(bench_runner PRIVATE parlane_shell)
