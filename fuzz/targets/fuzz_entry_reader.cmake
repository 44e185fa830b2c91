parlane_fuzzer(fuzz_entry_reader SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/FuzzEntryReader.cpp DEPS parlane_model)
