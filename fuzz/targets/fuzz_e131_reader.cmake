parlane_fuzzer(fuzz_e131_reader SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/E131ReaderFuzz.cpp
  CODE dmx/E131Packets.cpp dmx/WireText.cpp DEPS parlane_platform)
