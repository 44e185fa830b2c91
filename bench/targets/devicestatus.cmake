# The device status pass over 50 clients and 100 aliases, beside the snapshot
# copies it must take.
parlane_bench(bench_device_status ${CMAKE_CURRENT_SOURCE_DIR}/DeviceStatus.cpp)
target_link_libraries(bench_device_status PRIVATE parlane_orchestration)
