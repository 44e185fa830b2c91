parlane_fuzzer(fuzz_helo_login SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/HELOLoginFuzz.cpp CODE devices/show/HELOAnswer.cpp DEPS parlane_model)
