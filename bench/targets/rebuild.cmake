# The main thread's hold when the window is built again (an alias added,
# File → New, Day/Night, A+/A−) on a show of 1,000 cues and 100 DMX aliases,
# beside the same rebuild of a bare window.
parlane_harness(bench_rebuild ${CMAKE_CURRENT_SOURCE_DIR}/WindowRebuild.cpp)
target_link_libraries(bench_rebuild PRIVATE parlane_shell)
