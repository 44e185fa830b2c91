parlane_fuzzer(fuzz_zerotier_reply SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ZeroTierReplyFuzz.cpp DEPS parlane_net)
