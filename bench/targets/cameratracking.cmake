# 23 linked channels of a desk changing every frame in a show of 230 camera
# links, beside the same changes without links.
parlane_bench(bench_camera_tracking ${CMAKE_CURRENT_SOURCE_DIR}/CameraTracking.cpp)
target_link_libraries(bench_camera_tracking PRIVATE parlane_orchestration)
