parlane_fuzzer(fuzz_hyperdeck_drain SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/HyperDeckDrainFuzz.cpp
  CODE devices/video/HyperDeckDrain.cpp net/Utf8Repair.cpp DEPS parlane_model)
