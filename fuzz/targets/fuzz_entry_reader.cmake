parlane_fuzzer(fuzz_entry_reader SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/EntryReaderFuzz.cpp DEPS parlane_model)
