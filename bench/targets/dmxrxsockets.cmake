# A harness rather than a Google Benchmark: it times a receiver process.
parlane_harness(bench_dmxrx_sockets ${CMAKE_CURRENT_SOURCE_DIR}/DMXReceiveSockets.cpp)
target_link_libraries(bench_dmxrx_sockets PRIVATE parlane_dmx)
