parlane_fuzzer(fuzz_e131_reader SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/E131ReaderFuzz.cpp DEPS parlane_dmx)
