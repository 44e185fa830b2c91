# The cue table's reload at 1,000 to 5,000 cues and a switch flipped on it,
# beside a bare table of as many rows.
parlane_bench(bench_cuetable ${CMAKE_CURRENT_SOURCE_DIR}/CueTable.cpp)
target_link_libraries(bench_cuetable PRIVATE parlane_mainwindow Qt6::Test)
