parlane_fuzzer(fuzz_helo_read SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/HELOReadFuzz.cpp CODE devices/show/HELOAnswer.cpp DEPS parlane_model)
