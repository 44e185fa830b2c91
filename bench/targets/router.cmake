parlane_bench(bench_router ${CMAKE_CURRENT_SOURCE_DIR}/RouterMatch.cpp)
target_link_libraries(bench_router PRIVATE parlane_engine)
