parlane_fuzzer(fuzz_galaxy_lines SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/GalaxyLinesFuzz.cpp
  CODE devices/show/GalaxyLines.cpp net/Utf8Repair.cpp DEPS parlane_model)
