parlane_fuzzer(fuzz_osc_framer SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/OSCStreamFramerFuzz.cpp
  CODE engine/OSCStreamFramer.cpp engine/OSCPacket.cpp engine/Utf8Repair.cpp DEPS parlane_model)
