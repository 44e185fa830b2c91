parlane_fuzzer(fuzz_backup_names SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/BackupNamesFuzz.cpp DEPS parlane_shell)
