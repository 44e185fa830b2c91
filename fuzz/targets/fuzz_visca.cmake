parlane_fuzzer(fuzz_visca SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/VISCAFuzz.cpp
  CODE devices/video/VISCA.cpp DEPS parlane_model)
