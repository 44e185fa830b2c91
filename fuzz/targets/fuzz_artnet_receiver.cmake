parlane_fuzzer(fuzz_artnet_receiver SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ArtNetReceiverFuzz.cpp DEPS parlane_dmx)
