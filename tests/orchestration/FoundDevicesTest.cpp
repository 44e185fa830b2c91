// The decisions over found devices, as tables: the lists kept one entry a
// host, the rows and cells of finds, the sweep's rows, what an added device
// is named and made, which definition uses an address, and the menus.
// Addresses here are text handed to pure functions: nothing is sent.
#include "orchestration/FoundDevices.h"

#include <gtest/gtest.h>

using namespace FoundDevices;
using Kind = CameraDiscovery::Kind;

namespace {

// Builds a find as the sweep would report it, with "scan" as its way. The advertised name and MAC
// are left empty unless given, so a case names them only when the wording depends on them.
Found probeFind(std::string host, std::string model, std::string firmware, bool camera,
                std::optional<std::string> advertised = std::nullopt, std::optional<std::string> mac = std::nullopt) {
    return Found{std::move(host), std::move(model),      std::move(firmware), camera,
                 "scan",          std::move(advertised), std::move(mac)};
}

std::function<std::set<std::string>()> namesOf(const std::set<std::string>& taken, int* asked = nullptr) {
    // The set is copied into the closure because callers pass braced temporaries that are gone
    // before the names are asked for. The counter is held by pointer, so it must outlive the
    // returned function.
    return [taken, asked] {
        if (asked) ++*asked;
        return taken;
    };
}

}  // namespace

TEST(FoundDevices, ControlCharactersFromTheNetworkNeverReachANameOrARow) {
    // The length 8 takes in the seven written characters and the literal's own terminating NUL,
    // and a second NUL is added after it. Both must vanish along with the line breaks, the tab,
    // 0x1f and 0x7f, while the two bytes of the UTF-8 "é" stay: bytes above 0x7f are not control
    // characters.
    const std::string hostile = std::string("Cam\nA\x1f\x7f", 8) + std::string(1, '\0') + "\r\tB\xc3\xa9";
    EXPECT_EQ(clean(hostile), "CamAB\xc3\xa9");
    // The advertised name needs its length of 6, or the string would end at the NUL and hold only
    // "Cam". The NUL is dropped but the blank after it is kept, which gives "Cam 1".
    const Found f = cleaned(probeFind("10.0.0.5\n", "URSA\r\nG2", "8.6\x1f", true, std::string("Cam\0 1", 6)));
    EXPECT_EQ(f.host, "10.0.0.5");
    EXPECT_EQ(f.model, "URSAG2");
    EXPECT_EQ(f.firmware, "8.6");
    EXPECT_EQ(*f.advertisedName, "Cam 1");
    // The overload for announced devices cleans name, MAC and evidence alike, since each of them
    // ends up in rows or menu labels.
    const FoundDevice d = cleaned(FoundDevice{"10.0.0.6", "Deck\n\x7f", std::string("02:00\n"), "Bonjour\t", {}});
    EXPECT_EQ(d.name, "Deck");
    EXPECT_EQ(*d.mac, "02:00");
    EXPECT_EQ(d.evidence, "Bonjour");
    // A name that was only "Blackmagic " and controls is the kind's noun;
    // U+0000 never starts a show name.
    EXPECT_EQ(baseName(AliasKind::camera, std::string("\0Blackmagic \n", 13)), "Blackmagic camera");
    // The NUL has to go before the name is used. The length 4 counts it, and the "n" after it ends
    // the octal escape, so "new" is left whole.
    EXPECT_EQ(baseName(AliasKind::hyperDeck, std::string("\0new", 4)), "new");
}

TEST(FoundDevices, AHostIsKeptOnceAndReplacedInItsPlace) {
    std::vector<Found> list;
    EXPECT_TRUE(record(list, probeFind("10.0.0.5", "URSA", "1", true)));
    EXPECT_TRUE(record(list, probeFind("10.0.0.6", "Deck", "1", false)));
    EXPECT_FALSE(record(list, probeFind("10.0.0.5", "URSA", "2", true)));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].firmware, "2");
    EXPECT_EQ(list[1].host, "10.0.0.6");

    // The overload for announced devices keeps the same rule: the host alone identifies an entry,
    // and a new name for a known host replaces the old one.
    std::vector<FoundDevice> bonjour;
    EXPECT_TRUE(record(bonjour, FoundDevice{"10.0.0.7", "A", {}, "Bonjour", {}}));
    EXPECT_TRUE(record(bonjour, FoundDevice{"10.0.0.8", "B", {}, "Bonjour", {}}));
    EXPECT_FALSE(record(bonjour, FoundDevice{"10.0.0.7", "A again", {}, "Bonjour", {}}));
    EXPECT_EQ(bonjour[0].name, "A again");
}

TEST(FoundDevices, RowsAndCellsOfEachKindOfFind) {
    // The address is built from the catalog's own maker prefix, three bytes plus three more, so
    // the test follows the catalog if its prefixes change. An empty result means the catalog has
    // no prefix for that maker, and the assertion below stops the test there.
    const std::string ptzMAC = DeviceCatalog::makers().empty() ? std::string() : [] {
        for (const auto& m : DeviceCatalog::makers())
            if (m.name == "PTZOptics" && !m.ouis.empty()) return m.ouis.front() + ":00:00:01";
        return std::string();
    }();
    ASSERT_FALSE(ptzMAC.empty());
    struct Case {
        Found found;
        std::string row;
        Cell what;
    };
    // The cases vary one thing at a time. " Cam 1 " is trimmed and shown with its model; a name
    // equal to the model is shown once; a firmware of "" or "?" is left out. A maker known from
    // the MAC replaces the bare model "PT30X" in the cell, with the address as the detail. Only
    // the camera's row has no closing remark on what the device is.
    const Case cases[] = {
        {probeFind("10.0.0.2", "URSA Broadcast G2", "8.6", true, std::string(" Cam 1 ")),
         "found Cam 1 (URSA Broadcast G2) at 10.0.0.2 via scan",
         {"Cam 1 \u00b7 URSA Broadcast G2 \u00b7 8.6", Ink::ok}},
        {probeFind("10.0.0.3", "HyperDeck Studio HD Plus", "", false, std::string("HyperDeck Studio HD Plus")),
         "found HyperDeck Studio HD Plus at 10.0.0.3 via scan \u2014 a HyperDeck",
         {"HyperDeck Studio HD Plus", Ink::ok}},
        {probeFind("10.0.0.4", "Smart Videohub 12G", "2.1", false, std::string("Smart Videohub 12G")),
         "found Smart Videohub 12G at 10.0.0.4 via scan \u2014 a Videohub",
         {"Smart Videohub 12G \u00b7 2.1", Ink::ok}},
        {probeFind("10.0.0.5", "PT30X", "?", false, std::nullopt, ptzMAC),
         "found PT30X at 10.0.0.5 via scan \u2014 a PTZOptics camera",
         {"PTZOptics camera \u00b7 " + ptzMAC, Ink::ok}},
        {probeFind("10.0.0.6", "Printer", "?", false, std::string("Printer")),
         "found Printer at 10.0.0.6 via scan \u2014 not a device Parlane drives",
         {"Printer \u2014 not a device Parlane drives", Ink::context}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(foundRow(c.found), c.row);
        EXPECT_EQ(discCell(c.found, "disc-what"), c.what) << c.row;
        // Host and way look the same for every kind of find; only the "what" cell changes its ink,
        // to context for a device that is not driven.
        EXPECT_EQ(discCell(c.found, "disc-host"), (Cell{c.found.host, Ink::ink}));
        EXPECT_EQ(discCell(c.found, "disc-via"), (Cell{"scan", Ink::faint}));
    }
    const auto hub = DeviceCatalog::productWithID("bmd-videohub");
    ASSERT_TRUE(hub);
    // The product's name is read from the catalog rather than written out, so only the sentence
    // around it is fixed here. With no product to name, the next check expects "a device" in its
    // place.
    EXPECT_EQ(serviceRow(FoundDevice{"10.0.0.7", "Hub", {}, "Bonjour", {*hub}}),
              "found " + hub->name +
                  " \u2018Hub\u2019 at 10.0.0.7 via Bonjour \u2014 in \u201cfound on the network\u201d, not added");
    EXPECT_EQ(serviceRow(FoundDevice{"10.0.0.7", "X", {}, "Bonjour", {}}),
              "found a device \u2018X\u2019 at 10.0.0.7 via Bonjour \u2014 in \u201cfound on the network\u201d, not "
              "added");
}

TEST(FoundDevices, TheFoundCellPutsAFindsOwnNameBeforeItsModel) {
    struct Case {
        Found found;
        std::string column;
        Cell cell;
    };
    // The first name equals its model and appears once. The second has no firmware, so nothing
    // trails the model. The third has firmware "1.0", yet the cell omits it, because a device that
    // is not driven gets the remark instead.
    const Case cases[] = {
        {probeFind("10.0.0.40", "Studio Camera 4K", "8.6", true, std::string("Studio Camera 4K")),
         "disc-what",
         {"Studio Camera 4K \u00b7 8.6", Ink::ok}},
        {probeFind("10.0.0.41", "URSA Broadcast G2", "", true, std::string("Cam 2")),
         "",  // any column but the host's and the way's is the "what" column
         {"Cam 2 \u00b7 URSA Broadcast G2", Ink::ok}},
        {probeFind("10.0.0.44", "Printer", "1.0", false, std::string("Office")),
         "disc-what",
         {"Office \u00b7 Printer \u2014 not a device Parlane drives", Ink::context}},
    };
    for (const auto& c : cases) EXPECT_EQ(discCell(c.found, c.column), c.cell) << c.found.host;
}

TEST(FoundDevices, TheSweepSaysWhatItTouchesOrWhyNot) {
    // One interface for each decision: loopback, a /24, a /16, a /31, a /32, one without an
    // address, and a tunnel. Cases below refer to them by name, and the reduced list by index, so
    // their order matters.
    const std::vector<NetInterface> ifaces = {
        {"lo", "lo", "127.0.0.1", "255.0.0.0"},          {"eth0", "Ethernet", "192.168.1.20", "255.255.255.0"},
        {"eth1", "eth1", "10.1.2.3", "255.255.0.0"},     {"p2p", "p2p", "10.0.0.1", "255.255.255.254"},
        {"host", "host", "10.0.0.9", "255.255.255.255"}, {"none", "none", "", ""},
        {"tun0", "tun0", "10.8.0.2", "255.255.255.0"},
    };
    // Returns true for an interface to keep. It stands in for the platform's judgement, so the
    // outcome does not depend on the machine running the test.
    const auto noVirtual = [](std::string_view n) { return n.rfind("tun", 0) != 0; };
    const auto title = [](const NetInterface& i) { return i.name; };
    // Loopback, the interface without an address and the tunnel are left out. The /31 and /32
    // remain on offer although they have no hosts to sweep; choosing one gets a row that explains
    // why.
    EXPECT_EQ(scanItems(ifaces, noVirtual, title),
              (std::vector<ScanItem>{{"eth0", "eth0"}, {"eth1", "eth1"}, {"p2p", "p2p"}, {"host", "host"}}));
    // With only loopback and the tunnel the list is not empty but holds one placeholder with an
    // empty key. If that is picked, scanStart receives "" and answers that no interface is chosen.
    EXPECT_EQ(scanItems({ifaces[0], ifaces[6]}, noVirtual, title), (std::vector<ScanItem>{{"no interface", ""}}));

    struct Case {
        bool sweeping;
        std::optional<std::string> chosen;
        std::string proto, row;
        std::size_t hosts;
    };
    const Case cases[] = {
        {true, "eth0", "system", "a scan is already running", 0},
        {false, std::nullopt, "FAULT", "no interface chosen to scan", 0},
        {false, "", "FAULT", "no interface chosen to scan", 0},
        {false, "gone0", "FAULT", "no interface chosen to scan", 0},
        {false, "p2p", "FAULT", "p2p has nothing to scan (10.0.0.1/255.255.255.254)", 0},
        {false, "host", "FAULT", "host has nothing to scan (10.0.0.9/255.255.255.255)", 0},
        {false, "eth0", "system",
         "scanning 254 addresses on eth0 (192.168.1.1\u2013192.168.1.254) \u2014 this touches every one of them", 254},
        {false, "eth1", "system",
         "scanning 512 addresses on eth1 (10.1.0.1\u201310.1.2.0) \u2014 this touches every one of them", 512},
    };
    for (const auto& c : cases) {
        // A refused sweep must hand back no hosts as well as a row, because the host list is what
        // would be contacted.
        const auto s = scanStart(c.sweeping, c.chosen, ifaces);
        EXPECT_EQ(s.proto, c.proto) << c.row;
        EXPECT_EQ(s.row, c.row);
        EXPECT_EQ(s.hosts.size(), c.hosts) << c.row;
    }
}

TEST(FoundDevices, WhichDefinitionUsesAnAddress) {
    Settings s;
    s.oscDestinations = {{"QLab", "10.0.0.60:53000", 53000, std::nullopt}, {"Desk", "10.0.0.5", 8000, std::nullopt}};
    s.hyperdecks = std::vector<HyperDeckDef>{{"Deck A", "10.0.0.5:9993", {}, {}, {}}};
    s.cameras = std::vector<CameraDef>{{"Cam", "10.0.0.11", {}, {}, {}}};
    PTZDef ptz;
    ptz.name = "PTZ";
    ptz.host = "10.0.0.12:5678";
    s.ptzCameras = std::vector<PTZDef>{ptz};
    s.helos = std::vector<HeloDef>{{"Helo", "10.0.0.13", {}, {}, std::optional<bool>(true)}};  // suspended counts
    GalaxyDevice galaxy;
    galaxy.name = "Gal";
    galaxy.host = "10.0.0.14";
    s.galaxies = std::vector<GalaxyDevice>{galaxy};
    s.eosConsoles = std::vector<EosDef>{{"Eos", "10.0.0.15", {}, {}, {}}};
    // The hub is set through the single enabled flag and host here, with the list of hubs still
    // unset; the end of the test shows how the two forms exclude each other.
    s.videohubEnabled = true;
    s.videohubHost = "10.0.0.9:9990";
    struct Case {
        std::string ip;
        std::optional<AliasUse> use;
    };
    const Case cases[] = {
        {"10.0.0.5", AliasUse{"OSC destination", "Desk"}},  // before the HyperDeck
        {"10.0.0.6", std::nullopt},                         // not a prefix of 10.0.0.60
        {"10.0.0.60", AliasUse{"OSC destination", "QLab"}},
        {"10.0.0.9", AliasUse{"Videohub", "videohub"}},  // the legacy hub
        {"10.0.0.11", AliasUse{"camera", "Cam"}},
        {"10.0.0.12", AliasUse{"PTZ camera", "PTZ"}},
        {"10.0.0.13", AliasUse{"HELO", "Helo"}},
        {"10.0.0.14", AliasUse{"GALAXY", "Gal"}},
        {"10.0.0.15", AliasUse{"Eos console", "Eos"}},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(aliasAt(s, c.ip), c.use) << c.ip;

    // With Desk gone, the same address falls through to the HyperDeck, whose ":9993" does not
    // hinder the match.
    s.oscDestinations.clear();
    EXPECT_EQ(alreadyRow("10.0.0.5", *aliasAt(s, "10.0.0.5")), "10.0.0.5 is already HyperDeck 'Deck A'");
    // Switching the legacy hub off frees its address even though the host is still filled in,
    // unlike the suspended HELO above, which keeps its address.
    s.videohubEnabled = false;
    EXPECT_EQ(aliasAt(s, "10.0.0.9"), std::nullopt);
    s.videohubEnabled = true;
    // An empty host and an empty address would compare equal, so this checks that the two do not
    // count as a match.
    s.videohubHost.clear();
    EXPECT_EQ(aliasAt(s, ""), std::nullopt);  // the legacy pair without a host runs no hub
    // The host is restored so that the legacy hub is fully configured again, and only the
    // non-empty list can account for its being ignored.
    s.videohubHost = "10.0.0.9:9990";
    s.videohubs = std::vector<VideohubDef>{{"Hub", "10.0.0.7:9990", {}, {}, {}}};
    EXPECT_EQ(aliasAt(s, "10.0.0.9"), std::nullopt);  // the legacy hub only while the list is empty
    EXPECT_EQ(aliasAt(s, "10.0.0.7"), (AliasUse{"Videohub", "Hub"}));
}

TEST(FoundDevices, AnAddedDeviceIsNamedApartFromEveryOther) {
    struct Case {
        AliasKind kind;
        std::string found;
        std::set<std::string> taken;
        std::string name;
    };
    // A leading "Blackmagic " is removed, more than once if repeated, and blanks at both ends are
    // trimmed. What is left empty becomes the kind's noun, which keeps its own "Blackmagic". A
    // taken name gets a number starting at 2: with "URSA", "URSA 2" and "URSA 3" taken, the result
    // is "URSA 4".
    const Case cases[] = {
        {AliasKind::camera, "Blackmagic URSA Broadcast G2", {}, "URSA Broadcast G2"},
        {AliasKind::camera, "Blackmagic URSA Broadcast G2", {"URSA Broadcast G2"}, "URSA Broadcast G2 2"},
        {AliasKind::camera, "URSA", {"URSA", "URSA 2", "URSA 3"}, "URSA 4"},
        {AliasKind::camera, "blackmagic URSA", {}, "blackmagic URSA"},  // case-sensitive
        {AliasKind::camera, "BlackmagicURSA", {}, "BlackmagicURSA"},    // with its blank only
        {AliasKind::hyperDeck, "  Deck A \t", {}, "Deck A"},
        {AliasKind::hyperDeck, "   ", {}, "HyperDeck"},
        {AliasKind::camera, "Blackmagic  ", {"Blackmagic camera"}, "Blackmagic camera 2"},
        {AliasKind::oscDestination, "", {"osc destination"}, "OSC destination"},  // exact, case included
        {AliasKind::eos, "Blackmagic Blackmagic Eos", {}, "Eos"},
    };
    for (const auto& c : cases) EXPECT_EQ(uniqueName(baseName(c.kind, c.found), namesOf(c.taken)), c.name) << c.found;
    // The names are asked afresh for each candidate.
    int asked = 0;
    // "Cam" and "Cam 2" are refused and "Cam 3" is accepted, one question for each, hence three.
    // Asking once and keeping the set would give the same name but a count of 1.
    EXPECT_EQ(uniqueName("Cam", namesOf({"Cam", "Cam 2"}, &asked)), "Cam 3");
    EXPECT_EQ(asked, 3);
}

TEST(FoundDevices, EachKindBecomesItsDefinitionAndSaysSo) {
    Settings s;
    const std::optional<std::string> mac = "02:00:00:00:00:05";
    struct Case {
        AliasKind kind;
        std::optional<int> port;
        std::string row;
    };
    // A port outside the range is clamped, 70000 to 65535 and -1 to 0, and a missing one becomes
    // the kind's default. The Videohub case passes port 1 to show that it is ignored: the row
    // still says 9990.
    const Case cases[] = {
        {AliasKind::oscDestination, std::nullopt, "added OSC destination 'N' at 10.0.0.5:53000"},
        {AliasKind::oscDestination, 70000, "added OSC destination 'N' at 10.0.0.5:65535"},
        {AliasKind::oscDestination, -1, "added OSC destination 'N' at 10.0.0.5:0"},
        {AliasKind::videohub, 1, "added Videohub 'N' at 10.0.0.5 \u2014 connecting on TCP 9990"},
        {AliasKind::hyperDeck, std::nullopt,
         "added HyperDeck 'N' at 10.0.0.5 \u2014 connecting now (a deck accepts one client, and this is it); its MAC "
         "is learned once it answers"},
        {AliasKind::camera, std::nullopt, "added camera 'N' at 10.0.0.5 \u2014 its MAC is learned once it answers"},
        {AliasKind::ptz, std::nullopt, "added PTZ camera 'N' at 10.0.0.5 \u2014 connecting on VISCA TCP 5678"},
        {AliasKind::helo, std::nullopt,
         "added HELO 'N' at 10.0.0.5 \u2014 asking it on HTTP 80; nothing is sent until it answers as a HELO"},
        {AliasKind::galaxy, std::nullopt, "added GALAXY 'N' at 10.0.0.5 \u2014 connecting on TCP 25003"},
        {AliasKind::galaxy, 70000, "added GALAXY 'N' at 10.0.0.5 \u2014 connecting on TCP 65535"},
        {AliasKind::eos, std::nullopt,
         "added Eos console 'N' at 10.0.0.5 \u2014 connecting on TCP 3037 (Third Party OSC)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(addedRow(c.kind, "N", "10.0.0.5", c.port), c.row);
        // Every case is appended to the same settings, so the indexes checked below follow the
        // order of the table: three OSC destinations and two GALAXY entries, each kept although
        // name and host repeat. Keeping names apart is the work of uniqueName, not of append.
        append(s, c.kind, "N", "10.0.0.5", mac, c.port);
    }
    ASSERT_EQ(s.oscDestinations.size(), 3u);
    EXPECT_EQ(s.oscDestinations[0], (OSCDestination{"N", "10.0.0.5", 53000, std::nullopt}));
    EXPECT_EQ(s.oscDestinations[1].port, 65535);
    EXPECT_EQ(s.oscDestinations[2].port, 0);
    // The list is optional, so its presence is asserted before it is dereferenced; the size test
    // runs only if it exists.
    ASSERT_TRUE(s.galaxies && s.galaxies->size() == 2);
    EXPECT_EQ((*s.galaxies)[0].port, 25003);
    EXPECT_EQ((*s.galaxies)[1].port, 65535);
    EXPECT_EQ((*s.galaxies)[0].mac, mac);
    ASSERT_TRUE(s.ptzCameras && s.ptzCameras->size() == 1);
    EXPECT_EQ((*s.ptzCameras)[0].panSpeed, 12);
    EXPECT_EQ((*s.ptzCameras)[0].tiltSpeed, 12);
    // The host as given, no port added; following on and running.
    const auto& hub = s.videohubs->at(0);
    // Comparing the whole definition also catches a stray value in a field the test does not name,
    // such as the port 1 that was passed in.
    EXPECT_EQ(hub, (VideohubDef{"N", "10.0.0.5", mac, std::nullopt, std::nullopt}));
    // These lists were unset at the start, so their presence shows that append creates a list when
    // it adds the first entry.
    EXPECT_TRUE(s.hyperdecks && s.cameras && s.helos && s.eosConsoles);
}

TEST(FoundDevices, TheMenuListsEachHostOnceWithWhatItMayBe) {
    const auto deck = probeFind("10.0.0.3", "HyperDeck Studio HD Plus", "8.1", false);
    const auto other = probeFind("10.0.0.9", "Printer", "?", false, std::string("Printer"));
    // The same host by a probe, by Bonjour and in the ARP table.
    const auto hyperdeck = *DeviceCatalog::productWithID("bmd-hyperdeck");
    const std::vector<FoundDevice> bonjour = {{"10.0.0.3", "Deck", {}, "Bonjour", {hyperdeck}}};
    // A maker's prefix says who built the device but not which model it is, so the ARP entries
    // carry the maker's whole product list.
    const auto bmd = DeviceCatalog::productsOfMaker("Blackmagic Design");
    const std::vector<FoundDevice> arp = {{"10.0.0.3", "Blackmagic Design", std::string("7c:2e:0d:00:00:03"),
                                           std::string(DeviceCatalog::macMakerEvidence), bmd},
                                          {"10.0.0.4", "Blackmagic Design", std::string("7c:2e:0d:00:00:04"),
                                           std::string(DeviceCatalog::macMakerEvidence), bmd}};
    const auto video = foundDevices({deck, other}, bonjour, arp, "Video");
    ASSERT_EQ(video.size(), 2u);
    EXPECT_EQ(video[0].host, "10.0.0.3");
    ASSERT_EQ(video[0].products.size(), 1u);
    EXPECT_EQ(video[0].products[0].id, "bmd-hyperdeck");
    EXPECT_GT(video[1].products.size(), 1u);
    // The category filters the products, so hosts whose candidates all belong elsewhere disappear
    // instead of being listed with nothing to add.
    EXPECT_TRUE(foundDevices({deck}, bonjour, arp, "GPIO").empty());
    EXPECT_TRUE(foundDevices({deck}, bonjour, arp, "MIDI \u00b7 MSC").empty());

    const auto none = [](const std::string&) { return std::optional<AliasUse>(); };
    // An empty menu still has its heading, a line of text, a separator and the closing note, so
    // that opening it explains itself.
    const std::vector<MenuItem> empty = {MenuItem::text("found on the network"), MenuItem::text("nothing found yet"),
                                         MenuItem::line(), MenuItem::text(std::string(menuClosing))};
    EXPECT_EQ(menuItems({}, none), empty);

    auto items = menuItems(video, none);
    // Heading, two hosts, separator and closing note. The indexes used below rest on this count.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].title, "found on the network (2)");
    const std::string deckLabel = video[0].name + " \u2014 10.0.0.3 (" + video[0].evidence + ")";
    // With a single candidate the host's own item adds it. Its key joins host and product id with
    // a bar, the form that pick takes apart again.
    EXPECT_EQ(items[1], MenuItem::add("add " + hyperdeck.name + ": " + deckLabel, "10.0.0.3|bmd-hyperdeck"));
    EXPECT_TRUE(items[2].title.find("10.0.0.4 (MAC maker)") != std::string::npos) << items[2].title;
    // With several candidates the host's item has no key and so adds nothing itself; the choice,
    // and the key that goes with it, is in the submenu.
    EXPECT_FALSE(items[2].key);
    ASSERT_EQ(items[2].submenu.size(), video[1].products.size());
    for (std::size_t i = 0; i < items[2].submenu.size(); ++i) {
        EXPECT_EQ(items[2].submenu[i].title, "add as " + video[1].products[i].name);
        EXPECT_EQ(items[2].submenu[i].key, "10.0.0.4|" + video[1].products[i].id);
    }
    EXPECT_TRUE(items[3].separator);
    EXPECT_EQ(items[4].title, "from Bonjour while Settings is open, and the makers in this computer\u2019s ARP table");

    // In the show: disabled, marked, and out of the count.
    const auto deckInShow = [](const std::string& host) {
        return host == "10.0.0.3" ? std::optional<AliasUse>(AliasUse{"HyperDeck", "Deck A"}) : std::nullopt;
    };
    items = menuItems(video, deckInShow);
    EXPECT_EQ(items[0].title, "found on the network (1)");
    EXPECT_EQ(items[1], MenuItem::text(deckLabel + " \u2014 already HyperDeck \u2018Deck A\u2019"));
    // When every host is in the show the count would be 0, and the heading then drops its
    // parentheses, as it does for an empty menu.
    items = menuItems(video, [](const std::string& h) { return std::optional<AliasUse>(AliasUse{"x", h}); });
    EXPECT_EQ(items[0].title, "found on the network");
}

TEST(FoundDevices, APickAddsOnlyWhatIsStillListed) {
    const auto hyperdeck = *DeviceCatalog::productWithID("bmd-hyperdeck");
    const std::vector<FoundDevice> listed = {{"10.0.0.3", "Deck", {}, "Bonjour", {hyperdeck}}};
    // Records which categories are asked for. It is compared before the stale keys are tried,
    // since those calls may add to it.
    std::vector<std::string> asked;
    const auto devicesIn = [&](std::string_view category) {
        asked.emplace_back(category);
        return listed;
    };
    // The product id leads to its category, and only that category's current list is searched for
    // the host. The key alone is not enough to add a device.
    const auto p = pick("10.0.0.3|bmd-hyperdeck", devicesIn);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->product.id, "bmd-hyperdeck");
    EXPECT_EQ(p->device.name, "Deck");
    EXPECT_EQ(asked, std::vector<std::string>{hyperdeck.category});
    // In turn: a host no longer listed, an unknown product, no bar, no host, no product, nothing
    // at all, and a doubled bar. Each must give no pick instead of a partial one.
    for (const char* stale : {"10.0.0.4|bmd-hyperdeck", "10.0.0.3|no-such-product", "10.0.0.3", "|bmd-hyperdeck",
                              "10.0.0.3|", "", "10.0.0.3||bmd-hyperdeck"})
        EXPECT_FALSE(pick(stale, devicesIn)) << stale;
    // The split is at the first bar and the rest stays whole. The doubled bar above therefore
    // yields the product id "|bmd-hyperdeck", which matches nothing.
    EXPECT_EQ(splitKey("a|b|c"), (std::pair<std::string, std::string>{"a", "b|c"}));
}
