// The computer's name the beacon carries, from the desktop's machine-info
// file when it names one, else the host name.
#include "beacon/HealthBeacon.h"

#include <gtest/gtest.h>

// Feeds hostNameFrom() its texts directly, so no result depends on the machine running the test.
// The table fixes that the last assignment wins, that the key must match whole, and that an empty
// value counts as no name.
TEST(BeaconHostName, PrettyNameFirstThenTheHostNameThenTheFallback) {
    using Text = std::optional<std::string>;
    struct Case {
        Text machineInfo;
        // An absent host name and an empty one both lead to the fallback "mac".
        Text hostName;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"PRETTY_HOSTNAME=\"Stage Left\"\nCHASSIS=desktop\n", "sl-01", "Stage Left"},
        {"PRETTY_HOSTNAME='FOH \\ Rack'\n", "foh", "FOH \\ Rack"},  // single quotes keep backslashes
        {"PRETTY_HOSTNAME=\"Say \\\"hi\\\"\"\n", "x", "Say \"hi\""},
        {"PRETTY_HOSTNAME=Booth\r\n", "x", "Booth"},
        {"  PRETTY_HOSTNAME=Spaced  \n", "x", "Spaced"},
        {"# PRETTY_HOSTNAME=Commented\nICON_NAME=computer\n", "booth-pc", "booth-pc"},
        {"PRETTY_HOSTNAME=\n", "booth-pc", "booth-pc"},
        {"PRETTY_HOSTNAME=\"\"\n", "booth-pc", "booth-pc"},
        {"PRETTY_HOSTNAME_X=Other\n", "booth-pc", "booth-pc"},
        {"PRETTY_HOSTNAME=One\nPRETTY_HOSTNAME=Two\n", "x", "Two"},
        {"PRETTY_HOSTNAME=\"Caf\u00E9 \U0001F3AC\"", "x", "Caf\u00E9 \U0001F3AC"},
        {std::nullopt, "booth-pc", "booth-pc"},
        {std::nullopt, "", "mac"},
        {std::nullopt, std::nullopt, "mac"},
        {"garbage without equals", std::nullopt, "mac"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HealthBeacon::hostNameFrom(c.machineInfo, c.hostName), c.want) << c.machineInfo.value_or("<none>");
}

TEST(BeaconHostName, TheBeaconCarriesThisComputersName) {
    HealthBeacon beacon;
    // The real name differs between machines, so it is compared with computerName() and not with a
    // fixed text.
    EXPECT_EQ(beacon.hostName(), HealthBeacon::computerName());
    EXPECT_FALSE(beacon.hostName().empty());
    EXPECT_EQ(std::string(HealthBeacon::version()), "0.3");
}
