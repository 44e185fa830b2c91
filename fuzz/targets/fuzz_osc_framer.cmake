parlane_fuzzer(fuzz_osc_framer SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/OSCStreamFramerFuzz.cpp
  CODE net/OSCStreamFramer.cpp net/OSCPacket.cpp net/Utf8Repair.cpp DEPS parlane_model)
