parlane_fuzzer(fuzz_artnet_reader SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ArtNetReaderFuzz.cpp
  CODE dmx/ArtNetPackets.cpp dmx/ArtNetWire.cpp dmx/WireText.cpp DEPS parlane_platform)
