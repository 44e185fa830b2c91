parlane_fuzzer(fuzz_eos_cue SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/EosCueFuzz.cpp CODE engine/EosCueEvent.cpp)
