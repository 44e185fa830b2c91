parlane_fuzzer(fuzz_osc_framer SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/OSCStreamFramerFuzz.cpp DEPS parlane_engine)
