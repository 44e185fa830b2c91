// Following devices by MAC address, as plain decisions over one ARP table:
// what a definition learns or where it moves, the rows that say so, in kind
// order across the seven lists; whether a reading is worth taking; the
// PTZOptics cameras the table adds to the found list once; and which
// clients count as answering. The addresses are table data: nothing here
// is dialled.
#include "model/Settings.h"
#include "orchestration/MACFollow.h"
#include "orchestration/OrchestrationApp.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The cases fill this by position, so a field added or moved here shifts the meaning of every row
// in the table below.
struct FollowCase {
    std::string what;
    std::string host;
    std::optional<std::string> mac;
    // Unset counts as following on; a case must say false to turn it off.
    std::optional<bool> followMAC;
    bool suspended = false;
    bool answers = false;
    MACFollow::Table table;
    // What the definition holds afterwards, and the one row (empty: none).
    std::string hostAfter;
    // Unset where the definition should still have no MAC after the pass.
    std::optional<std::string> macAfter;
    std::string row;
};

// Lower case with colons, the form the tables here use. MACs are compared as plain text, so a
// change of form would break the matches.
const std::string kHubMAC = "02:00:00:00:00:07";

// A hub client whose state the test sets.
struct MACFollowHub : orch::FakeHub {
    // The state is published while the hub is being made, so a snapshot taken afterwards already
    // shows it.
    MACFollowHub(std::string name, VideohubClient::State state) : orch::FakeHub(std::move(name)) {
        VideohubClient::Snapshot s;
        s.state = state;
        publish(s);
    }
};

}  // namespace

TEST(MACFollow, EachDefinitionLearnsMovesOrStaysAsTheTableAndItsClientSay) {
    const std::vector<FollowCase> cases = {
        {"answers, no MAC, its address listed: learns", "10.0.0.7", std::nullopt, std::nullopt, false, true,
         {{"10.0.0.7", kHubMAC}}, "10.0.0.7", kHubMAC,
         "videohub 'Hub' is 02:00:00:00:00:07 at 10.0.0.7 \u2014 following it by MAC from now on"},
        {"answers with a port: learns the address without it", "10.0.0.7:9990", std::nullopt, std::nullopt, false,
         true, {{"10.0.0.7", kHubMAC}}, "10.0.0.7:9990", kHubMAC,
         "videohub 'Hub' is 02:00:00:00:00:07 at 10.0.0.7 \u2014 following it by MAC from now on"},
        {"following off still learns, with the same row", "10.0.0.7", std::nullopt, false, false, true,
         {{"10.0.0.7", kHubMAC}}, "10.0.0.7", kHubMAC,
         "videohub 'Hub' is 02:00:00:00:00:07 at 10.0.0.7 \u2014 following it by MAC from now on"},
        {"learns only, though its MAC shows elsewhere too", "10.0.0.7", std::nullopt, std::nullopt, false, true,
         {{"10.0.0.7", kHubMAC}, {"10.0.0.9", kHubMAC}}, "10.0.0.7", kHubMAC,
         "videohub 'Hub' is 02:00:00:00:00:07 at 10.0.0.7 \u2014 following it by MAC from now on"},
        {"answers, no MAC, its address not listed", "10.0.0.7", std::nullopt, std::nullopt, false, true,
         {{"10.0.0.8", kHubMAC}}, "10.0.0.7", std::nullopt, ""},
        {"silent, no MAC: nothing to learn from", "10.0.0.7", std::nullopt, std::nullopt, false, false,
         {{"10.0.0.7", kHubMAC}}, "10.0.0.7", std::nullopt, ""},
        {"answers with a MAC listed elsewhere: never moved, never replaced", "10.0.0.5", kHubMAC, std::nullopt,
         false, true, {{"10.0.0.5", "02:00:00:00:00:99"}, {"10.0.0.9", kHubMAC}}, "10.0.0.5", kHubMAC, ""},
        {"silent, its MAC at two new addresses: the first in text order", "10.0.0.5", kHubMAC, std::nullopt, false,
         false, {{"10.0.0.9", kHubMAC}, {"10.0.0.10", kHubMAC}}, "10.0.0.10", kHubMAC,
         "videohub 'Hub' (02:00:00:00:00:07) is not answering at 10.0.0.5 and that MAC is now at 10.0.0.10 "
         "\u2014 following it (also listed at 10.0.0.9)"},
        {"silent, its MAC at its old address and one new one", "10.0.0.5", kHubMAC, true, false, false,
         {{"10.0.0.5", kHubMAC}, {"10.0.0.7", kHubMAC}}, "10.0.0.7", kHubMAC,
         "videohub 'Hub' (02:00:00:00:00:07) is not answering at 10.0.0.5 and that MAC is now at 10.0.0.7 "
         "\u2014 following it (also listed at 10.0.0.5)"},
        {"a move keeps the port", "10.0.0.5:9990", kHubMAC, std::nullopt, false, false, {{"10.0.0.7", kHubMAC}},
         "10.0.0.7:9990", kHubMAC,
         "videohub 'Hub' (02:00:00:00:00:07) is not answering at 10.0.0.5 and that MAC is now at 10.0.0.7 "
         "\u2014 following it"},
        {"suspended: no client, so it never answers, and it moves", "10.0.0.5", kHubMAC, std::nullopt, true, false,
         {{"10.0.0.7", kHubMAC}}, "10.0.0.7", kHubMAC,
         "videohub 'Hub' (02:00:00:00:00:07) is not answering at 10.0.0.5 and that MAC is now at 10.0.0.7 "
         "\u2014 following it"},
        {"silent, its MAC only at its own address", "10.0.0.5", kHubMAC, std::nullopt, false, false,
         {{"10.0.0.5", kHubMAC}}, "10.0.0.5", kHubMAC, ""},
        {"silent, its MAC nowhere", "10.0.0.5", kHubMAC, std::nullopt, false, false,
         {{"10.0.0.7", "02:00:00:00:00:08"}}, "10.0.0.5", kHubMAC, ""},
        {"following off: never moved", "10.0.0.5", kHubMAC, false, false, false, {{"10.0.0.7", kHubMAC}},
         "10.0.0.5", kHubMAC, ""},
        {"a stored MAC in upper case never matches", "10.0.0.5", "02:00:00:00:AB:07", std::nullopt, false, false,
         {{"10.0.0.7", "02:00:00:00:ab:07"}}, "10.0.0.5", "02:00:00:00:AB:07", ""},
        {"a stored MAC with '-' never matches", "10.0.0.5", "02-00-00-00-00-07", std::nullopt, false, false,
         {{"10.0.0.7", kHubMAC}}, "10.0.0.5", "02-00-00-00-00-07", ""},
        {"a host name never learns", "hub.local", std::nullopt, std::nullopt, false, true,
         {{"hub.local", kHubMAC}}, "hub.local", std::nullopt, ""},
        {"a host name never moves", "hub.local:9990", kHubMAC, std::nullopt, false, false, {{"10.0.0.7", kHubMAC}},
         "hub.local:9990", kHubMAC, ""},
    };
    for (const FollowCase& c : cases) {
        SCOPED_TRACE(c.what);
        VideohubDef hub;
        hub.name = "Hub";
        hub.host = c.host;
        hub.mac = c.mac;
        hub.followMAC = c.followMAC;
        // Written only when the case asks for it, so the other definitions keep their default.
        if (c.suspended) hub.suspended = true;
        std::optional<std::vector<VideohubDef>> list = std::vector{hub};
        // The client's answer is given as a set holding its name, so no client or network is
        // needed here.
        const MACFollow::Reached reached = c.answers ? MACFollow::Reached{"Hub"} : MACFollow::Reached{};
        // Built from the same table that is passed to the call below, so the two views of who is
        // where agree.
        MACFollow::AddressesOfMAC addresses(c.table);
        std::vector<std::string> rows;
        const bool changed = MACFollow::follow(list, "videohub", c.table, reached, addresses, rows);
        EXPECT_EQ((*list)[0].host, c.hostAfter);
        EXPECT_EQ((*list)[0].mac, c.macAfter);
        EXPECT_EQ((*list)[0].followMAC, c.followMAC);  // the switch is never written
        // The return value and the row go together: a definition that changed says so, and one
        // that did not stays quiet.
        EXPECT_EQ(changed, !c.row.empty());
        // The whole list is compared, so a second or unexpected row fails as well.
        EXPECT_EQ(rows, c.row.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.row});
    }
}

// Two definitions of one name share the one client's answer; an absent list
// stays absent.
TEST(MACFollow, TheReachedTestGoesByNameAndAnAbsentListStaysAbsent) {
    VideohubDef a, b;
    // One shared name but two addresses, each listed with its own MAC, so the result shows which
    // address each definition learnt from.
    a.name = b.name = "Hub";
    a.host = "10.0.0.7";
    b.host = "10.0.0.8";
    std::optional<std::vector<VideohubDef>> list = std::vector{a, b};
    const MACFollow::Table table = {{"10.0.0.7", kHubMAC}, {"10.0.0.8", "02:00:00:00:00:08"}};
    MACFollow::AddressesOfMAC addresses(table);
    std::vector<std::string> rows;
    // The reached set holds "Hub" once, and that counts for both definitions. Each then looks up
    // its own host: the first finds the MAC ending 07, the second the one ending 08.
    EXPECT_TRUE(MACFollow::follow(list, "videohub", table, {"Hub"}, addresses, rows));
    EXPECT_EQ((*list)[0].mac, kHubMAC);
    EXPECT_EQ((*list)[1].mac, "02:00:00:00:00:08");
    // One row for each definition that learnt, though the name is the same in both.
    EXPECT_EQ(rows.size(), 2u);

    std::optional<std::vector<VideohubDef>> none;
    // The rows are added to by the call, so the two from above must be cleared before checking
    // that none are written.
    rows.clear();
    EXPECT_FALSE(MACFollow::follow(none, "videohub", table, {"Hub"}, addresses, rows));
    // The pass must not turn an absent list into an empty one.
    EXPECT_FALSE(none);
    EXPECT_TRUE(rows.empty());
}

// One device of each followable kind learns in one pass: the rows come
// cameras first, HELOs last, each with its kind's word; the lists nobody
// changed stay as they were.
TEST(MACFollow, TheSevenListsAreWalkedInKindOrder) {
    // The lists are filled in the reverse of the order the rows should come in.
    Settings s;
    // Takes any kind of definition by value and hands back the filled copy, so one helper serves
    // all seven types.
    auto named = [](auto def, std::string name, std::string host) {
        def.name = std::move(name);
        def.host = std::move(host);
        return def;
    };
    s.helos = std::vector{named(HeloDef{}, "H", "10.0.0.7")};
    s.eosConsoles = std::vector{named(EosDef{}, "E", "10.0.0.6:3037")};
    s.ptzCameras = std::vector{named(PTZDef{}, "P", "10.0.0.5")};
    s.galaxies = std::vector{named(GalaxyDevice{}, "G", "10.0.0.4")};
    s.hyperdecks = std::vector{named(HyperDeckDef{}, "D", "10.0.0.3")};
    s.videohubs = std::vector{named(VideohubDef{}, "V", "10.0.0.2")};
    s.cameras = std::vector{named(CameraDef{}, "C", "10.0.0.1")};
    // The box gets the same chance as the others: its address is in the table and its name is in
    // the reached set below. It still gives no row, so it is its kind that keeps it out.
    GPIOBoxDef box;
    box.name = "B";
    box.host = "10.0.0.8";
    s.gpioBoxes = std::vector{box};
    MACFollow::Table table;
    for (int i = 1; i <= 8; ++i) table["10.0.0." + std::to_string(i)] = "02:00:00:00:00:0" + std::to_string(i);
    const auto rows = MACFollow::followAll(s, table, {"C", "V", "D", "G", "P", "E", "H", "B"});
    std::vector<std::string> heads;
    // Cuts each row at " is " to leave the kind's word and the name. A row of another form, such
    // as one for a move, would not be cut down to these heads and would fail the comparison.
    for (const auto& r : rows) heads.push_back(r.substr(0, r.find(" is ")));
    EXPECT_EQ(heads, (std::vector<std::string>{"camera 'C'", "videohub 'V'", "hyperdeck 'D'", "galaxy 'G'",
                                               "ptz camera 'P'", "eos console 'E'", "helo 'H'"}));
    // The console's host has a port, which is left off for the lookup in the table and kept in the
    // definition.
    EXPECT_EQ((*s.eosConsoles)[0].mac, "02:00:00:00:00:06");
    EXPECT_EQ((*s.eosConsoles)[0].host, "10.0.0.6:3037");
    EXPECT_EQ((*s.galaxies)[0].mac, "02:00:00:00:00:04");
    EXPECT_FALSE((*s.gpioBoxes)[0].host.empty());  // GPIO boxes are never followed
    // A second pass over the same table writes nothing: each definition now has its MAC and
    // answers, so it neither learns nor moves.
    EXPECT_EQ(MACFollow::followAll(s, table, {"C", "V", "D", "G", "P", "E", "H"}), std::vector<std::string>{});
}

TEST(MACFollow, AReadingIsNeededForAnIPv4DefinitionWithoutAMACOrWithFollowingOn) {
    // Filled by position in the list below, with the expected answer last.
    struct NeedCase {
        std::string what, host;
        std::optional<std::string> mac;
        std::optional<bool> followMAC;
        bool suspended;
        bool needed;
    };
    // The first case has following off and is still needed, because a definition without a MAC can
    // learn one either way. With a MAC already stored, following off leaves nothing a reading
    // could change. A host name or an empty host is not an IPv4 address, so neither could learn or
    // move.
    for (const NeedCase& c : std::vector<NeedCase>{
             {"no MAC yet", "10.0.0.5", std::nullopt, false, false, true},
             {"a MAC, following on by default", "10.0.0.5:9990", kHubMAC, std::nullopt, false, true},
             {"a MAC, following off", "10.0.0.5", kHubMAC, false, false, false},
             {"suspended counts like any other", "10.0.0.5", kHubMAC, true, true, true},
             {"a host name", "deck.local", std::nullopt, std::nullopt, false, false},
             {"no address", "", std::nullopt, std::nullopt, false, false},
         }) {
        SCOPED_TRACE(c.what);
        Settings s;
        HyperDeckDef deck;
        deck.name = "Deck";
        deck.host = c.host;
        deck.mac = c.mac;
        deck.followMAC = c.followMAC;
        if (c.suspended) deck.suspended = true;
        // One hyperdeck is the whole show, so the answer rests on this definition alone.
        s.hyperdecks = std::vector{deck};
        EXPECT_EQ(MACFollow::passNeeded(s), c.needed);
    }
    // An IPv4 host without a MAC would call for a reading in the case of a hyperdeck; a GPIO box
    // does not, as its kind is not followed.
    Settings boxesOnly;
    GPIOBoxDef box;
    box.name = "Box";
    box.host = "10.0.0.5";
    boxesOnly.gpioBoxes = std::vector{box};
    EXPECT_FALSE(MACFollow::passNeeded(boxesOnly));
    EXPECT_FALSE(MACFollow::passNeeded(Settings{}));
}

// A PTZOptics MAC at a PTZ definition's address is ignored; one at a host the
// found list holds refreshes that entry's MAC; any other is added once with
// its row, and the next table finds it there.
TEST(MACFollow, PTZOpticsCamerasInTheTableJoinTheFoundListOnce) {
    // 10.0.0.22's text is no MAC at all, though it starts like the camera's.
    const MACFollow::Table table = {{"10.0.0.20", "dc:ed:84:00:00:20"},
                                    {"10.0.0.22", "dc:ed:84:zz:00:22"},
                                    {"10.0.0.3", "dc:ed:84:00:00:03"},
                                    {"10.0.0.4", "dc:ed:84:00:00:04"},
                                    {"10.0.0.5", "7c:2e:0d:00:00:05"}};
    PTZDef defined;
    defined.name = "P1";
    defined.host = "10.0.0.3:5678";
    std::optional<std::vector<PTZDef>> ptz = std::vector{defined};
    // Found earlier by another way and without a MAC, so the table has something to fill in.
    CameraDiscovery::Found probed;
    probed.host = "10.0.0.4";
    probed.model = "PTZ cam";
    probed.via = "scan";
    std::vector<CameraDiscovery::Found> discovered = {probed};

    const auto notes = MACFollow::notePTZCameras(table, ptz, discovered);
    EXPECT_TRUE(notes.touched);
    // One row for the one camera added; filling in the MAC of an entry already found is not
    // announced.
    EXPECT_EQ(notes.rows, (std::vector<std::string>{
                              "found a PTZOptics camera at 10.0.0.20 (dc:ed:84:00:00:20) \u2014 in the found list, "
                              "not added"}));
    // The probed camera and the new one. Checked with an assert, since the entries are indexed
    // below.
    ASSERT_EQ(discovered.size(), 2u);
    EXPECT_EQ(discovered[0].mac, "dc:ed:84:00:00:04");
    // Only the MAC is refreshed: the entry still says how it was first found.
    EXPECT_EQ(discovered[0].via, "scan");
    // Compared as a whole entry, so each field of an added camera is fixed here, the "ARP" that
    // tells it from a scanned one included.
    const CameraDiscovery::Found added{"10.0.0.20", "PTZOptics camera", "", false, "ARP", std::nullopt,
                                       "dc:ed:84:00:00:20"};
    EXPECT_EQ(discovered[1], added);

    const auto again = MACFollow::notePTZCameras(table, ptz, discovered);
    EXPECT_TRUE(again.rows.empty());
    EXPECT_EQ(discovered.size(), 2u);

    // An empty found list and a table with no PTZOptics MAC: nothing is added, and the notes
    // report nothing touched.
    std::vector<CameraDiscovery::Found> none;
    const auto quiet = MACFollow::notePTZCameras({{"10.0.0.5", "7c:2e:0d:00:00:05"}}, ptz, none);
    EXPECT_FALSE(quiet.touched);
    EXPECT_TRUE(none.empty());
}

// Only a connected client answers; a GPIO box's never counts, nor does a
// client of another state.
TEST(MACFollow, TheAnsweringClientsAreTheConnectedOnesByName) {
    // The rig supplies an app whose client maps are replaced below with fakes, so the states are
    // the test's own.
    orch::Rig rig;
    auto& app = *rig.app;
    // Two hubs that differ in name and state, so the state is what lets one in and keeps the other
    // out.
    app.videohubs = {{"Hub", std::make_shared<MACFollowHub>("Hub", VideohubClient::State::connected)},
                     {"Quiet", std::make_shared<MACFollowHub>("Quiet", VideohubClient::State::failed)}};
    // A deck of a followed kind that is given no connected state here, and is expected to be left
    // out.
    app.hyperdecks = {{"Deck", std::make_shared<orch::FakeDeck>("Deck", "10.0.0.3")}};
    auto box = std::make_shared<orch::FakeBox>("Box", "10.0.0.8");
    // The box is given a reading of its relays, so it is left out for being a GPIO box and not for
    // having said nothing.
    box->read({false});
    app.gpioBoxes = {{"Box", box}};
    // The whole set is compared: "Hub" must be in it, and a name from any of the other clients
    // would fail the test.
    EXPECT_EQ(MACFollow::reached(app), (MACFollow::Reached{"Hub"}));
}
