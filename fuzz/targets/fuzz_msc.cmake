parlane_fuzzer(fuzz_msc SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/MSCFuzz.cpp CODE engine/MSCCodec.cpp engine/SysEx7Assembler.cpp net/Utf8Repair.cpp)
