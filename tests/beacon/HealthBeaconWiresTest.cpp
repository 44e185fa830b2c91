// The beacon's line for the operator about where its messages went, and
// what it keeps of the settings it is configured with.
#include "beacon/HealthBeacon.h"

#include <gtest/gtest.h>

TEST(HealthBeaconWires, TheOperatorsLineForEachSetOfInterfaces) {
    using Wires = std::set<std::string>;
    struct Case {
        bool enabled;
        Wires wires;
        std::string want;
    };
    const std::vector<Case> cases = {
        {false, {}, "Watchkeep beacon: off"},
        {false, {"eth0", "lo", ""}, "Watchkeep beacon: off"},
        {true, {}, "Watchkeep beacon: nothing sent yet"},
        // Named interfaces in ascending byte order; the loopback and the
        // system route are left out of the list.
        {true, {"lo", "wlan0", "eth0"}, "Watchkeep beacon: sent via eth0, wlan0"},
        {true, {"", "lo", "eth1"}, "Watchkeep beacon: sent via eth1"},
        {true, {"eth0", "Eth0", "enp3s0"}, "Watchkeep beacon: sent via Eth0, enp3s0, eth0"},
        {true, {"", "lo"}, "Watchkeep beacon: sent via the system route"},
        {true, {""}, "Watchkeep beacon: sent via the system route"},
        {true, {"lo"}, "Watchkeep beacon: this computer only \u2014 no other machine can hear it"},
        // Another system's loopback name is an interface like any other here.
        {true, {"lo0"}, "Watchkeep beacon: sent via lo0"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& w : c.wires) shown += "[" + w + "]";
        EXPECT_EQ(HealthBeacon::wireWords(c.enabled, c.wires), c.want) << c.enabled << " " << shown;
    }
}

TEST(HealthBeaconWires, ConfigureKeepsWhatItWasGivenAndNothingHasGoneOutYet) {
    HealthBeacon beacon;
    EXPECT_EQ(beacon.config(), HealthBeacon::Config{});
    EXPECT_FALSE(beacon.config().enabled);
    EXPECT_EQ(beacon.config().port, 57131);

    beacon.configure(true, 6000, "eth0, lo", true);
    EXPECT_EQ(beacon.config(), (HealthBeacon::Config{true, 6000, "eth0, lo", true}));
    // A later call replaces all of it, the interface limit included.
    beacon.configure(false, 57131, std::nullopt, false);
    EXPECT_EQ(beacon.config(), (HealthBeacon::Config{false, 57131, std::nullopt, false}));

    EXPECT_TRUE(beacon.wires().empty());
    EXPECT_EQ(HealthBeacon::wireWords(true, beacon.wires()), "Watchkeep beacon: nothing sent yet");
    // Configuring touches none of the message's fields.
    EXPECT_EQ(beacon.pokes(), 0);
    EXPECT_FALSE(beacon.fields().enabled);
}
