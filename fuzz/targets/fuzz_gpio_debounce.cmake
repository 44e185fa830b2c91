parlane_fuzzer(fuzz_gpio_debounce SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/GPIODebounceFuzz.cpp
  CODE ui/mainwindow/GPIOView.cpp
  DEPS parlane_model)
