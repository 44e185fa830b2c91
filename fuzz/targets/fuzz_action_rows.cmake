parlane_fuzzer(fuzz_action_rows SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ActionRowsFuzz.cpp
  CODE ui/editor/ActionEditorContext.cpp ui/editor/ActionRowUI.cpp ui/editor/ActionRowBuild.cpp
       ui/editor/ActionRowLoad.cpp ui/editor/FieldReading.cpp devices/video/VISCA.cpp
  DEPS parlane_model)
