parlane_fuzzer(fuzz_osc_packet SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/OSCPacketFuzz.cpp
  CODE net/OSCPacket.cpp net/OSCEncode.cpp net/Utf8Repair.cpp DEPS parlane_model)
