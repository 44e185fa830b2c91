# One Universe window on a universe whose 512 levels change every frame at
# 44 Hz: the main thread's share of a core and the tick's p99 beside the same
# run without the window, at text scales 1.25 and 2.0; and the Monitor
# strip's tick over 8 unchanged boxes of 32 channels beside building their
# blocks alone. Stops by itself.
parlane_harness(bench_universe_window ${CMAKE_CURRENT_SOURCE_DIR}/UniverseWindow.cpp)
target_link_libraries(bench_universe_window PRIVATE parlane_windows parlane_mainwindow parlane_plate)
