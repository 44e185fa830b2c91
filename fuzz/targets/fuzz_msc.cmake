parlane_fuzzer(fuzz_msc SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/MSCFuzz.cpp DEPS parlane_engine)
