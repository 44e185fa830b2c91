# The DMX change sieve through an hour of simulated time: the rows its 1 s
# pass walks and the longest pass, beside their floor.
parlane_harness(bench_dmx_sieve_soak ${CMAKE_CURRENT_SOURCE_DIR}/DMXSieveSoak.cpp)
target_link_libraries(bench_dmx_sieve_soak PRIVATE parlane_dmx)
