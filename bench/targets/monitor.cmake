# addRow with and without the Monitor tab shown, and a full table's reload.
parlane_bench(bench_monitor ${CMAKE_CURRENT_SOURCE_DIR}/MonitorRows.cpp)
target_link_libraries(bench_monitor PRIVATE parlane_shell)
