parlane_fuzzer(fuzz_arp_tool SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ARPTableFuzz.cpp CODE devices/discovery/ARPTable.cpp)
