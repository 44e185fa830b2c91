parlane_fuzzer(fuzz_osc_packet SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/OSCPacketFuzz.cpp
  CODE engine/OSCPacket.cpp engine/OSCEncode.cpp engine/Utf8Repair.cpp DEPS parlane_model)
