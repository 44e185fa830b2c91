parlane_fuzzer(fuzz_action_rows SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ActionRowsFuzz.cpp
  CODE ui/editor/ActionEditorContext.cpp ui/editor/ActionRowUI.cpp ui/editor/ActionRowBuild.cpp
       ui/editor/ActionRowLoad.cpp ui/editor/FieldReading.cpp devices/video/VISCA.cpp
       ui/editor/TriggerControls.cpp ui/editor/TriggerLoad.cpp ui/editor/TriggerRead.cpp
       devices/show/EosCue.cpp net/OSCPacket.cpp net/Utf8Repair.cpp
  DEPS parlane_model)
