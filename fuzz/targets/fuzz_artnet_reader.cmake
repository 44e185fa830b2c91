parlane_fuzzer(fuzz_artnet_reader SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ArtNetReaderFuzz.cpp DEPS parlane_dmx)
