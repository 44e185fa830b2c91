# One refresh of the network page's activity for 20 busy interfaces, beside
# the presence and ledger copies it must take.
parlane_bench(bench_ifaceactivity ${CMAKE_CURRENT_SOURCE_DIR}/IfaceActivity.cpp)
target_link_libraries(bench_ifaceactivity PRIVATE parlane_settings)
