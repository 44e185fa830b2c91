parlane_fuzzer(fuzz_settings_reader SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/SettingsReaderFuzz.cpp DEPS parlane_model)
