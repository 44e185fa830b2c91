# The window's resident memory with many DMX aliases, beside the bare window.
parlane_harness(bench_window_memory ${CMAKE_CURRENT_SOURCE_DIR}/WindowMemory.cpp)
target_link_libraries(bench_window_memory PRIVATE parlane_shell)
