parlane_fuzzer(fuzz_eos_cue SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/EosCueFuzz.cpp
  CODE devices/show/EosCue.cpp engine/OSCPacket.cpp engine/Utf8Repair.cpp DEPS parlane_model)
