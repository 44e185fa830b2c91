# The fire flash's tick over a large show, and the live camera rows' refresh.
parlane_bench(bench_cueflash ${CMAKE_CURRENT_SOURCE_DIR}/CueFlash.cpp)
target_link_libraries(bench_cueflash PRIVATE parlane_mainwindow)
