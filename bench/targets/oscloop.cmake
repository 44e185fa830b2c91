# Loopback harness: OSC input to a cue's OSC output at three rates, beside a
# bare receive-and-forward loop as the floor. Stops by itself.
parlane_harness(bench_oscloop ${CMAKE_CURRENT_SOURCE_DIR}/OSCInputLatency.cpp
                ${CMAKE_CURRENT_SOURCE_DIR}/LoopbackLatency.cpp
                ${CMAKE_CURRENT_SOURCE_DIR}/ProgramHarness.cpp)
target_link_libraries(bench_oscloop PRIVATE parlane_shell)
