parlane_fuzzer(fuzz_msc SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/MscFuzz.cpp DEPS parlane_engine)
