parlane_fuzzer(fuzz_found_names SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/FoundNamesFuzz.cpp
  CODE orchestration/FoundDevices.cpp orchestration/FoundDevicesAdd.cpp orchestration/FoundDevicesMenu.cpp
       devices/discovery/CameraDiscoveryFinds.cpp
  DEPS parlane_model)
