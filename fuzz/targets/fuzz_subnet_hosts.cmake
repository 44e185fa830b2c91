parlane_fuzzer(fuzz_subnet_hosts SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/SubnetHostsFuzz.cpp
  CODE devices/discovery/CameraDiscoveryFinds.cpp DEPS parlane_model)
