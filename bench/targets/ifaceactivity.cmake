# One refresh of the network page's activity for 20 busy interfaces, beside
# the presence and ledger copies it must take. The decisions are compiled in
# on their own: they need no widget of the Settings tab.
parlane_bench(bench_ifaceactivity ${CMAKE_CURRENT_SOURCE_DIR}/IfaceActivity.cpp
              ${PROJECT_SOURCE_DIR}/src/ui/settings/IfaceActivity.cpp)
target_link_libraries(bench_ifaceactivity PRIVATE parlane_mainwindow parlane_dmx)
