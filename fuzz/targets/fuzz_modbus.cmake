parlane_fuzzer(fuzz_modbus SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ModbusFuzz.cpp CODE devices/show/Modbus.cpp)
