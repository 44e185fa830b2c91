parlane_fuzzer(fuzz_osc_packet SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/OSCPacketFuzz.cpp DEPS parlane_engine)
