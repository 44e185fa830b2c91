// How a device's address text is dialled.
#include "net/HostPort.h"

#include <gtest/gtest.h>

TEST(HostPort, SplitsAtTheLastColonOnlyForAPort) {
    struct Case {
        std::string text;
        std::optional<std::pair<std::string, int>> dialled;
    };
    const std::vector<Case> cases = {
        {"hub.local", std::pair{"hub.local", 9990}},
        {"hub.local:9991", std::pair{"hub.local", 9991}},
        {"hub.local:", std::pair{"hub.local:", 9990}},            // nothing after the colon: the whole text
        {"hub.local:99999", std::pair{"hub.local:99999", 9990}},  // past 65535
        {"hub.local:x1", std::pair{"hub.local:x1", 9990}},
        {"hub.local:+80", std::pair{"hub.local:+80", 9990}},
        {"hub.local:65535", std::pair{"hub.local", 65535}},
        {"[::1]:80", std::pair{"::1", 80}},  // brackets are not part of the address
        {"[::1]", std::pair{"::1", 9990}},
        {"::1", std::pair{"::1", 9990}},  // a bare IPv6 address names no port
        {"fe80::1:9990", std::pair{"fe80::1:9990", 9990}},
        {"fe80::1%eth0", std::pair{"fe80::1%eth0", 9990}},
        {":9990", std::nullopt},  // no host
        {"", std::nullopt},
        {"hub.local:0", std::nullopt},  // not a port
        {"[]:80", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = HostPort::split(c.text, 9990);
        ASSERT_EQ(got.has_value(), c.dialled.has_value()) << c.text;
        if (!got) continue;
        EXPECT_EQ(got->host, c.dialled->first) << c.text;
        EXPECT_EQ(got->port, c.dialled->second) << c.text;
    }
}
