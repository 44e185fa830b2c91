# Harness: the DMX sender's schedule (set to first datagram, the repeats, the
# refresh) at 64 and 512 universes through a veth pair, beside a bare thread
# sleeping to the same deadlines. Needs root; stops by itself.
parlane_harness(bench_dmxtx ${CMAKE_CURRENT_SOURCE_DIR}/DMXSenderLatency.cpp)
target_link_libraries(bench_dmxtx PRIVATE parlane_dmx)
