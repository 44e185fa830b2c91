parlane_fuzzer(fuzz_document_reader SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/DocumentReaderFuzz.cpp DEPS parlane_model)
