parlane_fuzzer(fuzz_midi_ump SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/MIDIUmpFuzz.cpp DEPS parlane_platform)
