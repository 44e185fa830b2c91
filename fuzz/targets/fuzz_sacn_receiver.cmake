parlane_fuzzer(fuzz_sacn_receiver SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/SACNReceiverFuzz.cpp DEPS parlane_dmx)
