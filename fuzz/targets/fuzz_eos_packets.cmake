parlane_fuzzer(fuzz_eos_packets SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/EosPacketsFuzz.cpp DEPS parlane_devices_show)
