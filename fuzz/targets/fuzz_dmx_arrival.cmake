parlane_fuzzer(fuzz_dmx_arrival SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/DMXArrivalFuzz.cpp DEPS parlane_dmx)
