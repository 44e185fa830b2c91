# The Videohub block cutter at its cap in 1-byte reads and in one read, and a
# 288 × 288 dump handled by a live client with its snapshot copied, each
# beside its floor.
parlane_bench(bench_videohub ${CMAKE_CURRENT_SOURCE_DIR}/Videohub.cpp)
target_link_libraries(bench_videohub PRIVATE parlane_devices_video)
