parlane_fuzzer(fuzz_osc_packet SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/OscPacketFuzz.cpp DEPS parlane_engine)
