parlane_fuzzer(fuzz_arp_kernel SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ARPTableFuzz.cpp CODE devices/discovery/ARPTable.cpp)
target_compile_definitions(fuzz_arp_kernel PRIVATE ARP_FUZZ_KERNEL)
