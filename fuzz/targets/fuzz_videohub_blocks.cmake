parlane_fuzzer(fuzz_videohub_blocks SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/VideohubBlocksFuzz.cpp
  CODE devices/video/VideohubBlocks.cpp net/Utf8Repair.cpp DEPS parlane_model)
