parlane_fuzzer(fuzz_camera_seed SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/CameraSeedFuzz.cpp
               CODE devices/video/CameraIdentity.cpp devices/video/CameraWire.cpp DEPS parlane_model)
