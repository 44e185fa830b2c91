parlane_bench(bench_recall ${CMAKE_CURRENT_SOURCE_DIR}/RecallPulse.cpp ${CMAKE_CURRENT_SOURCE_DIR}/RecallFaces.cpp)
target_link_libraries(bench_recall PRIVATE parlane_mainwindow)
