parlane_fuzzer(fuzz_camera_identity SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/CameraIdentityFuzz.cpp
               CODE devices/video/CameraIdentity.cpp devices/video/CameraWire.cpp DEPS parlane_model)
