parlane_bench(bench_osc ${CMAKE_CURRENT_SOURCE_DIR}/OSCCodec.cpp)
target_link_libraries(bench_osc PRIVATE parlane_engine)
