# Opening the cue editor on a large show (5,000 cues, four 288-port
# routers), beside the same on an empty show.
parlane_bench(bench_editoropen ${CMAKE_CURRENT_SOURCE_DIR}/EditorOpen.cpp)
target_link_libraries(bench_editoropen PRIVATE parlane_editor Qt6::Test)
