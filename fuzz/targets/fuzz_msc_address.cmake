parlane_fuzzer(fuzz_msc_address SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/MSCAddressFuzz.cpp DEPS parlane_model)
