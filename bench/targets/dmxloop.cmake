# Loopback harness: a DMX level change in as sACN to a cue's OSC output, under
# 64 universes of sACN load at 44 Hz, beside OSC input to the same output on
# the same show. Stops by itself.
parlane_harness(bench_dmxloop ${CMAKE_CURRENT_SOURCE_DIR}/DMXInputLatency.cpp
                ${CMAKE_CURRENT_SOURCE_DIR}/LoopbackLatency.cpp
                ${CMAKE_CURRENT_SOURCE_DIR}/ProgramHarness.cpp)
target_link_libraries(bench_dmxloop PRIVATE parlane_shell)
