parlane_fuzzer(fuzz_support_report_readers SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/SupportReportReadersFuzz.cpp
  CODE shell/SupportReportReaders.cpp
  DEPS parlane_model)
