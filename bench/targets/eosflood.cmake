# The built program against an Eos console flooding it with SLIP OSC as fast
# as it is taken in, its memory, main-thread holds and rows beside the floor
# of the same console quiet, and what memory the flood left once it ended.
# Runs the program it finds beside it (build/bench/src/parlane); needs root.
parlane_harness(bench_eosflood ${CMAKE_CURRENT_SOURCE_DIR}/EosFlood.cpp
                ${CMAKE_CURRENT_SOURCE_DIR}/ProgramFlood.cpp)
target_link_libraries(bench_eosflood PRIVATE parlane_model)
