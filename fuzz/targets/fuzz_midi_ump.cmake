parlane_fuzzer(fuzz_midi_ump SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/MidiUmpFuzz.cpp DEPS parlane_platform)
