// How a device's host text is read: one reading for the clients that dial
// it and for everything that compares or judges its address.
#include "model/HostText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

TEST(HostText, TheHostIsTheTextBeforeAPortAfterTheLastColon) {
    struct Case {
        std::string text, host;
        std::optional<int> port;
    };
    const std::vector<Case> cases = {
        {"10.0.0.5:9990", "10.0.0.5", 9990},  // host:port
        {"hub.local:9991", "hub.local", 9991},
        {"[fe80::1]:9990", "fe80::1", 9990},  // [v6]:port
        {"[::1]", "::1", std::nullopt},
        {"10.0.0.5", "10.0.0.5", std::nullopt},  // bare v4
        {"fe80::1", "fe80::1", std::nullopt},    // bare v6: no port, however it ends
        {"::1", "::1", std::nullopt},
        {"fe80::1%eth0", "fe80::1%eth0", std::nullopt},
        {"hub.local", "hub.local", std::nullopt},  // names
        {"Console.Local", "Console.Local", std::nullopt},
        {"10.0.0.5:0", "10.0.0.5", 0},
        {"10.0.0.5:03037", "10.0.0.5", 3037},
        {":9", "", 9},
        {"", "", std::nullopt},
        // What is no port stays part of the host.
        {"10.0.0.5:", "10.0.0.5:", std::nullopt},
        {"10.0.0.5:99999", "10.0.0.5:99999", std::nullopt},
        {"hub.local:x1", "hub.local:x1", std::nullopt},
        {"hub.local:+80", "hub.local:+80", std::nullopt},
        {"[]:80", "", 80},
    };
    for (const auto& c : cases) {
        const HostText parts = HostText::split(c.text);
        EXPECT_EQ(parts.host, c.host) << c.text;
        EXPECT_EQ(ipOnly(c.text), c.host) << c.text;
        EXPECT_EQ(parts.port ? std::optional<int>(*parts.port) : std::nullopt, c.port) << c.text;
    }
}
