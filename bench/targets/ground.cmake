# The plate's ground repainted over one line and over a whole window, from its
# tile, beside the whole-widget shape it was drawn as before and the plain fill.
parlane_harness(bench_ground ${CMAKE_CURRENT_SOURCE_DIR}/GroundPaint.cpp)
target_link_libraries(bench_ground PRIVATE parlane_plate benchmark::benchmark)
