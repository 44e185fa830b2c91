# The main thread's longest hold while a typed port is refused as its field
# is left, by Return or by a click on a tab, beside a port taken by Return.
parlane_harness(bench_settings_refusal ${CMAKE_CURRENT_SOURCE_DIR}/SettingsRefusal.cpp)
target_link_libraries(bench_settings_refusal PRIVATE parlane_shell Qt6::Test)
