parlane_fuzzer(fuzz_eos_cue SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/EosCueFuzz.cpp
  CODE devices/show/EosCue.cpp net/OSCPacket.cpp net/Utf8Repair.cpp DEPS parlane_model)
