// The device tables as plain decisions: the words each kind's section and
// table are made of, a new device's name and values (unique among every
// name of the show, an older show's single hub kept), the removal's
// question and monitor row, its check at the answer, and what a removal
// leaves in the show.
#include "ui/settings/DeviceTablesUI.h"

#include "model/JsonCodec.h"
#include "ui/settings/AliasNamesUI.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using DeviceTablesUI::words;

// Expected words, column sets, sizes and stored values are held against DeviceTablesUI, which
// works here on a Settings value without a widget. deviceTablesTestShow fills one kind's list, and
// the tests then take a device from addDefinition through the removal's question and the
// stillHolds check to what removeDefinition leaves behind. Where a missing list must be told from
// an empty one, the show is written to JSON and its keys are read, because a list of names cannot
// show the difference. Loops over allDeviceKinds follow that list by themselves, while the case
// tables have to be extended by hand.
template <class T>
T deviceTablesTestNamed(const std::string& name) {
    T item;
    item.name = name;
    return item;
}

// Only the camera's name varies, since that is what ties a link to a device when links are counted
// or removed. The other two fields are the same for every link made here.
CameraLink deviceTablesTestLink(const std::string& camera) {
    CameraLink l;
    l.camera = camera;
    l.param = "gain";
    l.slot = "FOH";
    return l;
}

// The show with the names given in the kind's list (none: no list).
Settings deviceTablesTestShow(DeviceKind kind, const std::vector<std::string>& names) {
    Settings s;
    auto fill = [&names](auto& list) {
        using Def = typename std::remove_reference_t<decltype(list)>::value_type::value_type;
        // Leaves the optional unset, so no names means no list at all. A test that needs a list
        // that is present but empty has to emplace it itself, as the videohub test does.
        if (names.empty()) return;
        // The optional must hold a vector before push_back can go through it.
        list.emplace();
        for (const auto& n : names) list->push_back(deviceTablesTestNamed<Def>(n));
    };
    withDeviceList(s, kind, fill);
    return s;
}

// The show as it is written to its file.
nlohmann::json deviceTablesTestDocument(const Settings& s) { return jsonio::write(s); }

TEST(DeviceTablesUI, EveryKindHasItsSectionTableAndButtonsAndItsColumnsCarryItsPrefix) {
    struct Case {
        DeviceKind kind;
        const char *section, *table, *add, *remove;
        std::size_t columns;
    };
    const Case cases[] = {
        {DeviceKind::videohub, "videohubs", "vhTable", "addVideohub", "removeVideohub", 6},
        {DeviceKind::hyperdeck, "hyperdecks", "hdkTable", "addHyperDeck", "removeHyperDeck", 6},
        {DeviceKind::ptz, "ptz-cameras", "ptzTable", "addPTZCamera", "removePTZCamera", 6},
        {DeviceKind::helo, "helos", "heloTable", "addHELO", "removeHELO", 6},
        {DeviceKind::gpio, "gpio-boxes", "gpioTable", "addGPIOBox", "removeGPIOBox", 6},
        {DeviceKind::eos, "eos-consoles", "eosTable", "addEosConsole", "removeEosConsole", 6},
        {DeviceKind::camera, "cameras", "camTable", "addCamera", "removeCamera", 7},
        {DeviceKind::galaxy, "galaxies", "galTable", "addGalaxy", "removeGalaxy", 7},
    };
    // Collects each kind's section. A set drops repeats, so its size at the end shows whether two
    // kinds share one.
    std::set<AliasPagesUI::Section> sections;
    for (const auto& c : cases) {
        const auto& w = words(c.kind);
        SCOPED_TRACE(c.table);
        EXPECT_EQ(w.sectionKey, c.section);
        EXPECT_EQ(w.tableName, c.table);
        EXPECT_EQ(w.add.objectName, c.add);
        EXPECT_EQ(w.remove.objectName, c.remove);
        EXPECT_EQ(w.remove.title, "- Remove");
        // Stops the test on a mismatch, because front() and back() below must not be called on an
        // empty vector.
        ASSERT_EQ(w.columns.size(), c.columns);
        // The cells and commits know a column by its prefix.
        const std::string prefix = std::string(deviceKindWords(c.kind).prefix) + "-";
        // Searching backwards from position 0 can match only at the start, so this is a "starts
        // with" test: "cam-name" gives 0 for "cam-", and an id with the prefix elsewhere or
        // nowhere gives npos.
        for (const auto& col : w.columns) EXPECT_EQ(col.id.rfind(prefix, 0), 0u) << col.id;
        EXPECT_EQ(w.columns.front().id, prefix + "name");
        EXPECT_EQ(w.columns.front().title, "Name");
        EXPECT_EQ(w.columns.back().title, "") << "the state column has no title";
        EXPECT_FALSE(w.headerTip.empty());
        ASSERT_FALSE(w.captions.empty());
        // The first caption has to equal the one AliasPagesUI gives for the section, so the two
        // must be changed together.
        EXPECT_EQ(w.captions.front(), AliasPagesUI::deviceCaption(w.section));
        // The way back: a kind gives its section through words, and that section must give the
        // same kind again.
        EXPECT_EQ(DeviceTablesUI::kindOf(w.section), c.kind);
        sections.insert(w.section);
    }
    EXPECT_EQ(sections.size(), 8u);
    // These two sections hold no devices, so kindOf has to answer with nothing instead of falling
    // back to some kind.
    EXPECT_FALSE(DeviceTablesUI::kindOf(AliasPagesUI::Section::oscDestinations));
    EXPECT_FALSE(DeviceTablesUI::kindOf(AliasPagesUI::Section::mscOut));
}

TEST(DeviceTablesUI, TheColumnsThatDifferFromTheSharedSixAreThoseOfGPIOCameraAndGALAXY) {
    // Joins id and title with a colon, so one comparison covers both as well as the columns'
    // order. The state column has no title and therefore ends in the bare colon, as in
    // "helo-state:".
    auto ids = [](DeviceKind kind) {
        std::vector<std::string> out;
        for (const auto& c : words(kind).columns) out.push_back(c.id + ":" + std::string(c.title));
        return out;
    };
    // HELO stands for the shared six. Against it, GPIO has Box and Unit in place of MAC and
    // Follow, the camera adds DMX before the state, and GALAXY adds a port after the host.
    EXPECT_EQ(ids(DeviceKind::helo),
              (std::vector<std::string>{"helo-name:Name", "helo-host:Host (:port)", "helo-mac:MAC",
                                        "helo-follow:Follow", "helo-susp:Suspend", "helo-state:"}));
    EXPECT_EQ(ids(DeviceKind::gpio),
              (std::vector<std::string>{"gpio-name:Name", "gpio-host:Host (:port)", "gpio-kind:Box", "gpio-unit:Unit",
                                        "gpio-susp:Suspend", "gpio-state:"}));
    EXPECT_EQ(ids(DeviceKind::camera),
              (std::vector<std::string>{"cam-name:Name", "cam-host:Address", "cam-mac:MAC", "cam-follow:Follow",
                                        "cam-susp:Suspend", "cam-links:DMX", "cam-state:"}));
    EXPECT_EQ(ids(DeviceKind::galaxy),
              (std::vector<std::string>{"g-name:Name", "g-host:Host", "g-port:Port", "g-mac:MAC", "g-follow:Follow",
                                        "g-susp:Suspend", "g-state:"}));
    EXPECT_EQ(words(DeviceKind::galaxy).columns.back().width, 150);
    // Index 5 is the camera's links column, the sixth of seven. A column put in before it would
    // move the index.
    EXPECT_EQ(words(DeviceKind::camera).columns[5].width, 104);
}

TEST(DeviceTablesUI, ValuesGiveWayFirstTheStateNextAndControlsNever) {
    using G = ColumnGive;
    // Every table's columns, each by what it shows: the values give their
    // spare room, the state ends in "…", a chip, a switch or the links
    // button keeps its width.
    struct Case {
        DeviceKind kind;
        std::vector<G> gives;
    };
    // The entries stand in column order. GPIO's third entry is never because its third column is
    // the Box switch, where the others have a value such as the MAC; GALAXY has a fourth value
    // because its port is a column of its own.
    const Case cases[] = {
        {DeviceKind::videohub, {G::value, G::value, G::value, G::never, G::never, G::elides}},
        {DeviceKind::helo, {G::value, G::value, G::value, G::never, G::never, G::elides}},
        {DeviceKind::gpio, {G::value, G::value, G::never, G::value, G::never, G::elides}},
        {DeviceKind::camera, {G::value, G::value, G::value, G::never, G::never, G::never, G::elides}},
        {DeviceKind::galaxy, {G::value, G::value, G::value, G::value, G::never, G::never, G::elides}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceTablesUI::columnGives(words(c.kind).columns), c.gives) << int(c.kind);
    // Every kind: its state column gives, its suspend chip never.
    for (const DeviceKind kind : allDeviceKinds)
        for (const auto& column : words(kind).columns) {
            // Columns are picked by the end of their id because their index differs: the suspend
            // chip is at 4 in the shared six and at 5 in GALAXY's table. The name test works the
            // same way for "g-name" and "cam-name".
            if (column.id.ends_with("-state")) EXPECT_EQ(column.give, G::elides) << column.id;
            if (column.id.ends_with("-susp")) EXPECT_EQ(column.give, G::never) << column.id;
            if (column.id.ends_with("-name")) EXPECT_EQ(column.give, G::value) << column.id;
        }
    // The found table: the address and the finder read whole, what
    // answered gives.
    EXPECT_EQ(DeviceTablesUI::columnGives(DeviceTablesUI::foundColumns), (std::vector<G>{G::value, G::elides, G::value}));
}

// The height grows in step with the pitch. 92 is about 3.83 times 24 and 184 the same multiple of
// 48, so part of a fourth row shows and hints that the list goes on; GALAXY's 96 and 192 are
// exactly 4 times the pitch.
TEST(DeviceTablesUI, ATableShowsMoreThanThreeRowsAndAGALAXYTableFourAtEitherPitch) {
    struct Case {
        DeviceKind kind;
        double pitch;
        int height;
    };
    for (const auto& c :
         {Case{DeviceKind::videohub, 24, 92}, Case{DeviceKind::videohub, 48, 184}, Case{DeviceKind::camera, 24, 92},
          Case{DeviceKind::galaxy, 24, 96}, Case{DeviceKind::galaxy, 48, 192}})
        EXPECT_EQ(DeviceTablesUI::tableHeight(c.kind, c.pitch), c.height) << c.pitch;
}

TEST(DeviceTablesUI, ANewDeviceIsNamedApartFromEveryNameOfTheShow) {
    struct Case {
        const char* what;
        DeviceKind kind;
        std::vector<std::string> existing;      // the kind's list
        std::vector<std::string> destinations;  // OSC destinations of the show
        std::string expected;
    };
    // The first try is the kind's word with the list's length plus one: a single "ptz 2" leads to
    // "ptz 2" again, which is taken, so a further number is added and "ptz 2 2" results. With "eos
    // 1" and "eos 1 2" both taken, that number goes on to 3. GALAXY has no space and raises its
    // own number instead, so a list holding "galaxy2" gives "galaxy3", not "galaxy1".
    const Case cases[] = {
        {"the first PTZ", DeviceKind::ptz, {}, {}, "ptz 1"},
        {"a PTZ after ptz 2", DeviceKind::ptz, {"ptz 2"}, {}, "ptz 2 2"},
        {"every alias counts", DeviceKind::ptz, {}, {"ptz 1"}, "ptz 1 2"},
        {"and the next free", DeviceKind::eos, {}, {"eos 1", "eos 1 2"}, "eos 1 3"},
        {"HELO", DeviceKind::helo, {"helo 1"}, {}, "helo 2"},
        {"GPIO", DeviceKind::gpio, {}, {"gpio 1"}, "gpio 1 2"},
        {"a hub after hub 2", DeviceKind::videohub, {"hub 2"}, {}, "hub 2 2"},
        {"a deck beside a destination", DeviceKind::hyperdeck, {}, {"deck 1"}, "deck 1 2"},
        {"a camera after camera 2", DeviceKind::camera, {"camera 2"}, {}, "camera 2 2"},
        {"the first GALAXY", DeviceKind::galaxy, {}, {}, "galaxy1"},
        {"a GALAXY after galaxy2", DeviceKind::galaxy, {"galaxy2"}, {}, "galaxy3"},
        {"a GALAXY beside a destination", DeviceKind::galaxy, {}, {"galaxy1", "galaxy2"}, "galaxy3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Settings s = deviceTablesTestShow(c.kind, c.existing);
        // Destinations are not devices, so a clash with one of these comes from outside the kind's
        // own list and is seen only through the known names.
        for (const auto& d : c.destinations) s.oscDestinations.push_back(deviceTablesTestNamed<OSCDestination>(d));
        // The names to keep clear of are passed in, so they have to be gathered after the
        // destinations have been added to the show.
        const std::string made = DeviceTablesUI::addDefinition(s, c.kind, AliasNamesUI::knownNames(s));
        EXPECT_EQ(made, c.expected);
        const auto names = DeviceTablesUI::names(s, c.kind);
        // The new device must add exactly one row. The check also guards the call to back() below.
        ASSERT_EQ(names.size(), c.existing.size() + 1);
        EXPECT_EQ(names.back(), c.expected) << "appended at the end";
    }
}

TEST(DeviceTablesUI, ANewDeviceHasOnlyItsDefaultValues) {
    Settings s;
    // All kinds are added to one show with no names to avoid. Every list starts out missing, so
    // addDefinition has to create it, and each device gets the number 1.
    for (const DeviceKind kind : allDeviceKinds) DeviceTablesUI::addDefinition(s, kind, {});
    // Compared with a default definition that has only its name set, so any further field filled
    // in by addDefinition fails here.
    EXPECT_EQ(s.videohubs->front(), deviceTablesTestNamed<VideohubDef>("hub 1"));
    EXPECT_EQ(s.hyperdecks->front(), deviceTablesTestNamed<HyperDeckDef>("deck 1"));
    EXPECT_EQ(s.helos->front(), deviceTablesTestNamed<HeloDef>("helo 1"));
    EXPECT_EQ(s.eosConsoles->front(), deviceTablesTestNamed<EosDef>("eos 1"));
    EXPECT_EQ(s.cameras->front(), deviceTablesTestNamed<CameraDef>("camera 1"));
    // Written as a new box is: nothing but its name and empty host, so the
    // box's own defaults apply.
    EXPECT_EQ(jsonio::write(s.gpioBoxes->front()), (nlohmann::json{{"name", "gpio 1"}, {"host", ""}}));
    // Checked field by field so that the two speeds a new camera starts with are stated as
    // numbers.
    const PTZDef& ptz = s.ptzCameras->front();
    EXPECT_EQ(ptz.name, "ptz 1");
    EXPECT_EQ(ptz.host, "");
    EXPECT_EQ(ptz.panSpeed, 12);
    EXPECT_EQ(ptz.tiltSpeed, 12);
    // On an optional this asks whether a value is stored, not whether it is true, so a stored
    // false would fail as well.
    EXPECT_FALSE(ptz.mac || ptz.followMAC || ptz.suspended);
    const GalaxyDevice& galaxy = s.galaxies->front();
    EXPECT_EQ(galaxy.name, "galaxy1");
    // A new GALAXY starts with a loopback address and a port already filled in, both of which are
    // ordinary values to be typed over.
    EXPECT_EQ(galaxy.host, "127.0.0.1");
    EXPECT_EQ(galaxy.port, 25003);
    EXPECT_FALSE(galaxy.mac || galaxy.followMAC || galaxy.suspended);
    // Adding a camera must not create a list of links beside it.
    EXPECT_FALSE(s.cameraLinks);
}

TEST(DeviceTablesUI, AVideohubAddKeepsAnOlderShowsSingleHubAsADefinitionAndSwitchesTheSingleHubOff) {
    struct Case {
        const char* what;
        bool enabled;
        std::string host;
        // Absent means the show has no list, while an empty vector means a list without rows. Both
        // are tried because both have to take over the single hub.
        std::optional<std::vector<std::string>> list;
        std::vector<std::string> names;
        std::vector<std::string> hosts;
    };
    // With the single hub enabled and no rows yet, it becomes row 0 as "videohub" with its host,
    // and the new device is then the second and is called "hub 2". Switched off, it is not taken
    // over and the new device is "hub 1". With "Stage" already listed, the old host is not added
    // either.
    const Case cases[] = {
        {"no list", true, "127.0.0.9", std::nullopt, {"videohub", "hub 2"}, {"127.0.0.9", ""}},
        {"an empty list", true, "127.0.0.9", std::vector<std::string>{}, {"videohub", "hub 2"}, {"127.0.0.9", ""}},
        {"switched off", false, "127.0.0.9", std::nullopt, {"hub 1"}, {""}},
        {"no host", true, "", std::nullopt, {"hub 1"}, {""}},
        {"a list already", true, "127.0.0.9", std::vector<std::string>{"Stage"}, {"Stage", "hub 2"}, {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Settings s;
        s.videohubEnabled = c.enabled;
        s.videohubHost = c.host;
        // Filled by hand instead of through deviceTablesTestShow, which would turn an empty vector
        // into no list.
        if (c.list) {
            s.videohubs.emplace();
            for (const auto& n : *c.list) s.videohubs->push_back(deviceTablesTestNamed<VideohubDef>(n));
        }
        DeviceTablesUI::addDefinition(s, DeviceKind::videohub, AliasNamesUI::knownNames(s));
        EXPECT_EQ(DeviceTablesUI::names(s, DeviceKind::videohub), c.names);
        std::vector<std::string> hosts;
        for (const auto& d : *s.videohubs) hosts.push_back(d.host);
        EXPECT_EQ(hosts, c.hosts);
        // Holds in every case, including those where the single hub was not turned into a row.
        EXPECT_FALSE(s.videohubEnabled);
        EXPECT_EQ(s.videohubHost, c.host) << "the host is left as it was";
    }
}

TEST(DeviceTablesUI, TheRemovalAsksNamingTheDeviceAndWhatGoesWithIt) {
    struct Case {
        DeviceKind kind;
        int links;
        // Absent leaves the password out of the question. Text given here says where the password
        // is kept and is worked into the sentence as it stands.
        std::optional<std::string> password;
        std::string asked, removed;
    };
    // Only the camera cases have links. None leaves the clause out, and the question says "1 link"
    // but "2 links", while the message after the removal writes "link(s)" for either number.
    const Case cases[] = {
        {DeviceKind::videohub, 0, std::nullopt,
         "Videohub \u201cx\u201d \u2014 its connection closes and routes naming it will fault", "removed Videohub 'x'"},
        {DeviceKind::hyperdeck, 0, std::nullopt,
         "HyperDeck \u201cx\u201d \u2014 its connection closes and actions naming it will fault",
         "removed HyperDeck 'x'"},
        {DeviceKind::ptz, 0, std::nullopt,
         "PTZ camera \u201cx\u201d \u2014 its connection closes and actions naming it will fault",
         "removed PTZ camera 'x'"},
        {DeviceKind::helo, 0, std::nullopt,
         "HELO \u201cx\u201d \u2014 Parlane stops asking it, and actions naming it will fault. Whatever it is "
         "recording "
         "or streaming carries on",
         "removed HELO 'x'"},
        {DeviceKind::helo, 0, "in this computer's keyring",
         "HELO \u201cx\u201d \u2014 Parlane stops asking it, and actions naming it will fault. Whatever it is "
         "recording "
         "or streaming carries on. The password saved for it in this computer's keyring is forgotten",
         "removed HELO 'x'"},
        {DeviceKind::helo, 0, "",
         "HELO \u201cx\u201d \u2014 Parlane stops asking it, and actions naming it will fault. Whatever it is "
         "recording "
         "or streaming carries on. The password saved for it is forgotten",
         "removed HELO 'x'"},
        {DeviceKind::gpio, 0, std::nullopt,
         "GPIO box \u201cx\u201d \u2014 its connection closes, its channel names go with it, and cues naming it will "
         "fault",
         "removed GPIO box 'x'"},
        {DeviceKind::eos, 0, std::nullopt,
         "Eos console \u201cx\u201d \u2014 its connection closes and triggers naming it will not fire",
         "removed Eos console 'x'"},
        {DeviceKind::camera, 0, std::nullopt, "camera \u201cx\u201d", "removed camera 'x'"},
        {DeviceKind::camera, 1, std::nullopt, "camera \u201cx\u201d \u2014 and the 1 link that name it",
         "removed camera 'x' and 1 link(s)"},
        {DeviceKind::camera, 2, std::nullopt, "camera \u201cx\u201d \u2014 and the 2 links that name it",
         "removed camera 'x' and 2 link(s)"},
        {DeviceKind::galaxy, 0, std::nullopt,
         "GALAXY \u201cx\u201d \u2014 its connection closes and its actions will fault", "removed GALAXY 'x'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(DeviceTablesUI::removalMessage(c.kind, "x", c.links, c.password), c.asked);
        // The question puts the name in curly quotes and this message in plain ones, so the
        // expected texts cannot be copied from one to the other.
        EXPECT_EQ(DeviceTablesUI::removedMessage(c.kind, "x", c.links), c.removed);
    }
    // Where no keyring answers the password lives only until quit: it was
    // kept, never saved.
    EXPECT_EQ(DeviceTablesUI::removalMessage(DeviceKind::helo, "x", 0, "in memory until Parlane quits", false),
              "HELO \u201cx\u201d \u2014 Parlane stops asking it, and actions naming it will fault. Whatever it is "
              "recording or streaming carries on. The password kept for it in memory until Parlane quits is forgotten");
    // The failure comes after the device has gone, so the sentence confirms the removal first and
    // then gives the reason as it was passed in.
    EXPECT_EQ(DeviceTablesUI::heloForgetFailed("Rec", "the keyring is locked"),
              "HELO 'Rec' is removed, but the password saved for it could not be forgotten: the keyring is locked");
}

TEST(DeviceTablesUI, OnlyFourKindsEndEditingAndReportNamesStillInUse) {
    for (const DeviceKind kind : allDeviceKinds) {
        // The two flags are separate fields of the words, but for every kind they must agree with
        // this one list of four.
        const bool ownClient =
            kind == DeviceKind::ptz || kind == DeviceKind::helo || kind == DeviceKind::gpio || kind == DeviceKind::eos;
        EXPECT_EQ(words(kind).endsEditingFirst, ownClient) << words(kind).noun;
        EXPECT_EQ(words(kind).reportsStillNamed, ownClient) << words(kind).noun;
    }
}

TEST(DeviceTablesUI, AnAnswerGoesOnlyWhileTheRowStillHoldsTheNameAsked) {
    for (const DeviceKind kind : allDeviceKinds) {
        SCOPED_TRACE(words(kind).noun);
        // The row and the name are both needed, since the list can change while the question is
        // open: "b" sits in row 1, so an answer for row 0 must not remove whatever is there now.
        const Settings s = deviceTablesTestShow(kind, {"a", "b"});
        EXPECT_TRUE(DeviceTablesUI::stillHolds(s, kind, 1, "b"));
        EXPECT_FALSE(DeviceTablesUI::stillHolds(s, kind, 0, "b")) << "another device now in that row";
        EXPECT_FALSE(DeviceTablesUI::stillHolds(s, kind, 2, "b")) << "past the list";
        EXPECT_FALSE(DeviceTablesUI::stillHolds(s, kind, -1, "a"));
        EXPECT_FALSE(DeviceTablesUI::stillHolds(Settings{}, kind, 0, "a")) << "no list";
    }
}

TEST(DeviceTablesUI, AnEmptiedListIsKeptEmptyExceptTheHyperDecksAndCamerasWhichGo) {
    const std::map<DeviceKind, const char*> keys{
        {DeviceKind::videohub, "videohubs"}, {DeviceKind::hyperdeck, "hyperdecks"}, {DeviceKind::ptz, "ptzCameras"},
        {DeviceKind::helo, "helos"},         {DeviceKind::gpio, "gpioBoxes"},       {DeviceKind::eos, "eosConsoles"},
        {DeviceKind::camera, "cameras"},     {DeviceKind::galaxy, "galaxies"}};
    for (const auto& [kind, key] : keys) {
        SCOPED_TRACE(key);
        Settings s = deviceTablesTestShow(kind, {"a", "b"});
        // The result counts the camera links removed, not the devices, so 0 alone does not prove
        // that nothing was removed. The size is checked for that.
        EXPECT_EQ(DeviceTablesUI::removeDefinition(s, kind, 2), 0);
        EXPECT_EQ(DeviceTablesUI::names(s, kind).size(), 2u) << "a row past the list removes nothing";
        DeviceTablesUI::removeDefinition(s, kind, 0);
        EXPECT_EQ(DeviceTablesUI::names(s, kind), std::vector<std::string>{"b"});
        // Removing row 0 moved "b" up, so the second removal takes row 0 again and empties the
        // list.
        DeviceTablesUI::removeDefinition(s, kind, 0);
        // Read from the written show because names cannot tell an empty list from a missing one,
        // and that difference is what the file keeps.
        const auto doc = deviceTablesTestDocument(s);
        const bool absent = kind == DeviceKind::hyperdeck || kind == DeviceKind::camera;
        if (absent) {
            EXPECT_FALSE(doc.contains(key));
        } else {
            ASSERT_TRUE(doc.contains(key));
            EXPECT_EQ(doc[key], nlohmann::json::array());
        }
    }
}

TEST(DeviceTablesUI, ACameraTakesTheLinksThatNameItAndTheLinkListGoesWhenNoneIsLeft) {
    Settings s = deviceTablesTestShow(DeviceKind::camera, {"camera 1", "camera 2"});
    // Two of the three links name the first camera and they are not adjacent, so a removal that
    // stops at the first match would leave one behind.
    s.cameraLinks = {deviceTablesTestLink("camera 1"), deviceTablesTestLink("camera 2"),
                     deviceTablesTestLink("camera 1")};
    EXPECT_EQ(DeviceTablesUI::linksNaming(s, "camera 1"), 2);
    EXPECT_EQ(DeviceTablesUI::linksNaming(s, "camera 3"), 0);
    // Returns 2 for the two links taken along. The camera itself is not counted.
    EXPECT_EQ(DeviceTablesUI::removeDefinition(s, DeviceKind::camera, 0), 2);
    // The links are dereferenced below, so the test must stop here if the list went too early.
    ASSERT_TRUE(s.cameraLinks);
    ASSERT_EQ(s.cameraLinks->size(), 1u);
    EXPECT_EQ(s.cameraLinks->front().camera, "camera 2") << "another camera's link stays";
    // "camera 2" is in row 0 now. Its single link is the last one, so this removal empties both
    // lists and neither key may be written.
    EXPECT_EQ(DeviceTablesUI::removeDefinition(s, DeviceKind::camera, 0), 1);
    const auto doc = deviceTablesTestDocument(s);
    EXPECT_FALSE(doc.contains("cameras"));
    EXPECT_FALSE(doc.contains("cameraLinks"));
}

TEST(DeviceTablesUI, ThePasswordButtonSaysWhereThePasswordIsKept) {
    // The place is worked into the tip as given, with the same words the removal's question uses
    // for it.
    EXPECT_EQ(DeviceTablesUI::heloPasswordTip("in this computer's keyring"),
              "the selected HELO\u2019s password, for one with User Authentication on. Kept in this computer's "
              "keyring, not in the show file");
    EXPECT_EQ(DeviceTablesUI::heloPasswordTip(""),
              "the selected HELO\u2019s password, for one with User Authentication on. Never kept in the show file");
}

}  // namespace
