# The main thread's time to store a preference, the write now on the
# defaults store's own queue, beside the bare in-memory store and the change
# waiting for its write; and the write's time off the main thread beside the
# bare synced atomic write.
parlane_bench(bench_defaults ${CMAKE_CURRENT_SOURCE_DIR}/DefaultsWrite.cpp)
target_link_libraries(bench_defaults PRIVATE parlane_platform)
