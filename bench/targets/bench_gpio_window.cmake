# The GPIO window's tick over 8 boxes of 32 channels whose state does not
# change, beside building their blocks and the shown box's rows alone, and
# the overview's repaints after the first (none). Stops by itself.
parlane_harness(bench_gpio_window ${CMAKE_CURRENT_SOURCE_DIR}/GPIOWindow.cpp)
target_link_libraries(bench_gpio_window PRIVATE parlane_windows parlane_mainwindow parlane_plate)
