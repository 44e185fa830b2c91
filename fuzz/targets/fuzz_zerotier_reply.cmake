parlane_fuzzer(fuzz_zerotier_reply SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ZeroTierReplyFuzz.cpp
  CODE net/ZeroTierReply.cpp DEPS nlohmann_json::nlohmann_json)
