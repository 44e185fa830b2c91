# One Settings edit (settingsChanged) on a show of 2,000 cues and 50 devices,
# beside the save (persist) alone on the same show.
parlane_bench(bench_settings ${CMAKE_CURRENT_SOURCE_DIR}/SettingsChanged.cpp)
target_link_libraries(bench_settings PRIVATE parlane_shell)
