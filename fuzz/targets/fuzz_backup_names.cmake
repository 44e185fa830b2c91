parlane_fuzzer(fuzz_backup_names SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/BackupNamesFuzz.cpp CODE shell/BackupFiles.cpp DEPS parlane_platform)
