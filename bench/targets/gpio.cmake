# Loopback harness: a GPIO box input to onInput at 10 and 25 ms polls beside
# poll + debounce + a loopback round trip, and the polls per second reached
# against pymodbus beside its floors. Stops by itself.
parlane_harness(bench_gpio ${CMAKE_CURRENT_SOURCE_DIR}/GpioLatency.cpp)
target_link_libraries(bench_gpio PRIVATE parlane_devices_show)
target_compile_definitions(bench_gpio PRIVATE PARLANE_PEERS="${PROJECT_SOURCE_DIR}/tests/peers")
