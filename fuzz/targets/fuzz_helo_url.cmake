parlane_fuzzer(fuzz_helo_url SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/HELOURLFuzz.cpp CODE devices/show/HELOAnswer.cpp DEPS parlane_model)
