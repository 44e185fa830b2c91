# The main thread's work for one frame of 64 changing universes, the window
# shown: the glue's hops now, beside one hop per channel and the bare hand-over.
parlane_harness(bench_dmxmain ${CMAKE_CURRENT_SOURCE_DIR}/DMXMainThread.cpp)
target_link_libraries(bench_dmxmain PRIVATE parlane_shell benchmark::benchmark)
