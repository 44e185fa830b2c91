// What the operator's found-device lists are made of: the addresses a sweep
// of one interface covers, the kind each find is listed under and the name
// it is offered with.
#include "devices/discovery/CameraDiscovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DiscoverySubnet, ASweepCoversTheSubnetFromItsBottomUpToTheCap) {
    // With a count of 0, first and last are never compared, so those rows leave them empty.
    struct Case {
        std::string ip, mask;
        std::size_t cap;
        std::size_t count;
        std::string first, last;
    };
    const std::vector<Case> cases = {
        // Whatever the machine's own address, from the bottom of the subnet.
        {"10.0.5.7", "255.255.0.0", CameraDiscovery::defaultCap, 512, "10.0.0.1", "10.0.2.0"},
        {"192.168.1.20", "255.255.255.0", CameraDiscovery::defaultCap, 254, "192.168.1.1", "192.168.1.254"},
        {"192.168.1.20", "255.255.255.0", 10, 10, "192.168.1.1", "192.168.1.10"},
        // A cap of nothing is a cap of one.
        {"192.168.1.20", "255.255.255.0", 0, 1, "192.168.1.1", "192.168.1.1"},
        {"172.16.9.9", "255.255.255.252", CameraDiscovery::defaultCap, 2, "172.16.9.9", "172.16.9.10"},
        // The top of the address space: nothing wraps past it.
        {"255.255.255.1", "255.255.255.0", CameraDiscovery::defaultCap, 254, "255.255.255.1", "255.255.255.254"},
        {"0.0.0.9", "0.0.0.0", 3, 3, "0.0.0.1", "0.0.0.3"},
        // Empty pieces are passed over; pieces that are no number 0-255
        // drop out, and then the text is short.
        {"10..0.5.7", "255.255.255.0", CameraDiscovery::defaultCap, 254, "10.0.5.1", "10.0.5.254"},
        {"010.000.005.007", "255.255.255.000", CameraDiscovery::defaultCap, 254, "10.0.5.1", "10.0.5.254"},
        {"1.2.3", "255.255.255.0", CameraDiscovery::defaultCap, 0, "", ""},
        {"1.2.3.4.5", "255.255.255.0", CameraDiscovery::defaultCap, 0, "", ""},
        {"1.2.3.256", "255.255.255.0", CameraDiscovery::defaultCap, 0, "", ""},
        {"1.2.3.x", "255.255.255.0", CameraDiscovery::defaultCap, 0, "", ""},
        {"1.2.3.-4", "255.255.255.0", CameraDiscovery::defaultCap, 0, "", ""},
        {"1.2.3.4", "255.255.255", CameraDiscovery::defaultCap, 0, "", ""},
        {"", "", CameraDiscovery::defaultCap, 0, "", ""},
        // No host addresses in the subnet.
        {"10.1.1.1", "255.255.255.254", CameraDiscovery::defaultCap, 0, "", ""},
        {"10.1.1.1", "255.255.255.255", CameraDiscovery::defaultCap, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ip + " / " + c.mask + " cap " + std::to_string(c.cap));
        const auto hosts = CameraDiscovery::subnetHosts(c.ip, c.mask, c.cap);
        // Fatal on purpose: the ends read below exist only if the list has the expected length. A
        // mismatch also ends the test, so later rows do not run.
        ASSERT_EQ(hosts.size(), c.count);
        // front() and back() on an empty vector are undefined behaviour.
        if (c.count == 0) continue;
        EXPECT_EQ(hosts.front(), c.first);
        EXPECT_EQ(hosts.back(), c.last);
    }
    // Ascending and consecutive across the octets.
    const auto wide = CameraDiscovery::subnetHosts("10.0.5.7", "255.255.0.0");
    EXPECT_EQ(wide[254], "10.0.0.255");
    EXPECT_EQ(wide[255], "10.0.1.0");
    // The default cap is no ceiling: a caller may ask for more than 512.
    EXPECT_EQ(CameraDiscovery::subnetHosts("10.0.5.7", "255.255.0.0", 600).size(), 600u);
}

TEST(DiscoveryFound, TheKindAFindIsListedUnder) {
    // Found is filled by position: host, model, firmware, isCamera, via, advertisedName, mac.
    // Neighbouring strings that are swapped would still compile.
    struct Case {
        const char* why;
        CameraDiscovery::Found found;
        CameraDiscovery::Kind kind;
    };
    // Rows one and three both have isCamera set, so only the MAC prefix separates ptzOptics from
    // camera. In the Videohub row the model is generic, and the advertised name alone decides.
    const std::vector<Case> cases = {
        {"a PTZOptics MAC wins over an answering camera",
         {"10.0.0.5", "Studio Camera", "8.0", true, "ARP", std::nullopt, "DC:ED:84:1:2:3"},
         CameraDiscovery::Kind::ptzOptics},
        {"a PTZOptics MAC in the normal form",
         {"10.0.0.5", "Blackmagic device", "?", false, "ARP", std::nullopt, "dc:ed:84:01:02:03"},
         CameraDiscovery::Kind::ptzOptics},
        {"another maker's MAC decides nothing",
         {"10.0.0.5", "Blackmagic device", "?", true, "ARP", std::nullopt, "00:0c:17:01:02:03"},
         CameraDiscovery::Kind::camera},
        {"a camera identity",
         {"10.0.0.5", "URSA", "8.0", true, "scan", std::nullopt, std::nullopt},
         CameraDiscovery::Kind::camera},
        {"a router named only by its service",
         {"10.0.0.5", "Blackmagic device", "?", false, "Bonjour", "Videohub 40x40", std::nullopt},
         CameraDiscovery::Kind::videohub},
        {"a recorder named by its model",
         {"10.0.0.5", "HyperDeck Studio 4K Pro", "8.1", false, "scan", std::nullopt, std::nullopt},
         CameraDiscovery::Kind::hyperDeck},
        {"a named find",
         {"10.0.0.5", "HYPERDECK Studio", "", false, "Bonjour (named)", "HYPERDECK Studio", std::nullopt},
         CameraDiscovery::Kind::hyperDeck},
        {"a Blackmagic device of no known kind",
         {"10.0.0.5", "Blackmagic device", "?", false, "scan", std::nullopt, std::nullopt},
         CameraDiscovery::Kind::other},
        {"another maker's product named is no Blackmagic one",
         {"10.0.0.5", "GALAXY 816", "?", false, "scan", std::nullopt, std::nullopt},
         CameraDiscovery::Kind::other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.found.kind(), c.kind);
        // kindOf takes no MAC, so it must agree with kind() only where the find carries none.
        if (!c.found.mac)
            EXPECT_EQ(CameraDiscovery::kindOf(c.found.model, c.found.advertisedName, c.found.isCamera), c.kind);
    }
}

TEST(DiscoveryFound, TheNameAFindIsOfferedWith) {
    // Trimming comes before the test for emptiness, so a name of blanks and a tab falls back to
    // the model just as "" and an absent name do.
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {"  Cam 1\t ", "Cam 1"},
        {"Stage Left", "Stage Left"},
        // No name of its own: its model, never its address.
        {" \t ", "URSA"},
        {"", "URSA"},
        {std::nullopt, "URSA"},
        // Only blanks and tabs are trimmed.
        {"\nCam 2\n", "\nCam 2\n"},
    };
    for (const auto& [advertised, name] : cases) {
        SCOPED_TRACE(advertised.value_or("(none)"));
        CameraDiscovery::Found f{"10.0.0.9", "URSA", "8.0", true, "Bonjour", advertised, std::nullopt};
        EXPECT_EQ(f.bestName(), name);
    }
}

TEST(DiscoveryFound, PTZOpticsIsKnownByItsMAC) {
    // Letter case does not matter, and a group may be a single digit, as in the ARP finds above.
    for (const std::string mac : {"dc:ed:84:01:02:03", "DC:ED:84:1:2:3", "dc:ed:84:ff:ff:ff"})
        EXPECT_TRUE(CameraDiscovery::isPTZOpticsMAC(mac)) << mac;
    // One reason for refusal per row: another prefix, another maker, hyphens for colons, five
    // groups, a three-digit group, and no text at all.
    for (const std::string mac :
         {"dc:ed:85:01:02:03", "00:0c:17:01:02:03", "dc-ed-84-01-02-03", "dc:ed:84:01:02", "dcd:ed:84:01:02:03", ""})
        EXPECT_FALSE(CameraDiscovery::isPTZOpticsMAC(mac)) << mac;
}
