# The built program under a hostile OSC flood (unique addresses, bundles) from
# one sender, with a probe cue timed beside the floor of the probe alone.
# Runs the program it finds beside it (build/bench/src/parlane); needs root.
parlane_harness(bench_oscflood ${CMAKE_CURRENT_SOURCE_DIR}/OSCFlood.cpp
                ${CMAKE_CURRENT_SOURCE_DIR}/LoopbackLatency.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ProgramFlood.cpp)
target_link_libraries(bench_oscflood PRIVATE parlane_model)
