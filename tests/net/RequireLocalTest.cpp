// The guard every fake device takes its host through: only this machine's
// addresses pass.
#include "support/TestSupport.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

TEST(RequireLocal, OnlyThisMachinesHostsAreLocal) {
    struct Case { const char* host; bool local; };
    const Case cases[] = {
        {"127.0.0.1", true},        {"127.0.0.9:9990", true},     {"127.255.255.254", true},
        {"localhost", true},        {"localhost:53000", true},    {"::1", true},
        {"[::1]:80", true},         {"10.0.0.9", false},          {"10.0.0.9:9990", false},
        {"128.0.0.1", false},       {"1127.0.0.1", false},        {"127.0.0.1.example", false},
        {"desk.local", false},      {"", false},                  {"::2", false},
        {"[::1", false},            {"0.0.0.0", false},           {"255.255.255.255", false},
    };
    for (const auto& c : cases) EXPECT_EQ(testsupport::isLocal(c.host), c.local) << c.host;
}

TEST(RequireLocal, AnotherHostFailsTheTest) {
    EXPECT_EQ(testsupport::requireLocal("127.0.0.7"), "127.0.0.7");
    // The macro intercepts the failure, so this test passes only if requireLocal raises exactly
    // one nonfatal failure whose message contains this text.
    EXPECT_NONFATAL_FAILURE(testsupport::requireLocal("192.168.1.40"), "tests send only to this machine");
}
