# The HyperDeck and GALAXY receive cutters fed one byte at a time, beside one read.
parlane_bench(bench_devicecutters ${CMAKE_CURRENT_SOURCE_DIR}/DeviceCutters.cpp)
target_link_libraries(bench_devicecutters PRIVATE parlane_devices_video parlane_devices_show)
