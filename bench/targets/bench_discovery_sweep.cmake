# A harness rather than a Google Benchmark: a 512-address sweep in a namespace of its own.
parlane_harness(bench_discovery_sweep ${CMAKE_CURRENT_SOURCE_DIR}/bench_discovery_sweep.cpp)
target_link_libraries(bench_discovery_sweep PRIVATE parlane_devices_discovery)
target_compile_definitions(bench_discovery_sweep PRIVATE PARLANE_PEERS="${PROJECT_SOURCE_DIR}/tests/peers")
