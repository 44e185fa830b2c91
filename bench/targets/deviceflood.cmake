# The built program against a Videohub flooding it with routing blocks, its
# memory, main-thread holds and rows beside the floor of the same hub quiet,
# and how long SIGTERM takes during the flood. Runs the program it finds
# beside it (build/bench/src/parlane); needs root.
parlane_harness(bench_deviceflood ${CMAKE_CURRENT_SOURCE_DIR}/DeviceFlood.cpp
                ${CMAKE_CURRENT_SOURCE_DIR}/ProgramFlood.cpp)
target_link_libraries(bench_deviceflood PRIVATE parlane_model)
