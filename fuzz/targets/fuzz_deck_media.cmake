parlane_fuzzer(fuzz_deck_media SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/DeckMediaFuzz.cpp
  CODE devices/video/DeckMedia.cpp DEPS parlane_model)
