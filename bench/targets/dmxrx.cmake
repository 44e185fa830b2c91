parlane_bench(bench_dmxrx ${CMAKE_CURRENT_SOURCE_DIR}/DMXReceive.cpp)
target_link_libraries(bench_dmxrx PRIVATE parlane_dmx)
