// The state already there when the show is enabled or a source first
// delivers: the cues it fires, the rows that say so, the camera links it
// writes, and the level lookups the settings tables show.
#include "DMXApp.h"

#include <gtest/gtest.h>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace current_state_test {

using dmxin::cue;
using dmxin::iface;
using dmxin::link;
using dmxin::Row;

namespace {

// The source column of the rows an apply adds. Rows are compared as whole tuples, so it must match
// exactly.
const std::string dash = "\u2014";

}  // namespace

// Each case gets a fresh Rig, so rows and fire counts start at zero. The frame is put in the
// receiver before the show is enabled, which makes the level something found rather than a change
// seen.
TEST(CurrentDMXState, EnableFiresWhatHoldsOnceWithItsRow) {
    struct Case {
        const char* what;
        int level;
        // Gives the cue exit actions. A level outside the window fires WHEN UNMET only if there
        // are some: at 50 the cue fires once with them and not at all without.
        bool withExit;
        // Unset behaves as true: the first and last cases differ only here and expect the same
        // row.
        std::optional<bool> applyOnEnable;
        std::vector<Row> rows;
        int fired;
    };
    const std::vector<Case> cases = {
        {"inside the range",
         150,
         false,
         std::nullopt,
         {{dash, "system", "applied current DMX state (enabled): Warm \u25B6 WHEN MET"}},
         1},
        {"outside, with exit actions",
         50,
         true,
         std::nullopt,
         {{dash, "system", "applied current DMX state (enabled): Warm \u25B6 WHEN UNMET"}},
         1},
        {"outside, without exit actions", 50, false, std::nullopt, {}, 0},
        {"inside, but the show does not apply on enable", 150, false, false, {}, 0},
        {"inside, the setting on",
         150,
         false,
         true,
         {{dash, "system", "applied current DMX state (enabled): Warm \u25B6 WHEN MET"}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dmxin::Rig rig;
        auto& app = *rig.app;
        app.knownIfaces = {iface("en0")};
        app.doc.settings.dmxAliases = {DMXAlias{.name = "Desk", .net = "sacn", .universe = 1}};
        app.doc.settings.applyStateOnEnable = c.applyOnEnable;
        // The window is 100 to 200 on channel 3, so 150 meets it and 50 does not.
        const auto warm = cue("Warm", trigger::DmxLevel{"Desk", 3, 100, 200}, c.withExit);
        app.router.entries = {warm};
        rig.frame("sacn", 1, "en0", {{3, c.level}});

        app.setEnabled(true);
        // Only messages with this prefix are compared, so any other row added by enabling cannot
        // break the test.
        EXPECT_EQ(app.rowsStarting("applied"), c.rows);
        EXPECT_EQ(app.timesFired(warm), c.fired);
        // The alias is marked even when no cue fires, as in the case at 50 without exit actions.
        // Only an explicit false leaves the set empty, because an unset optional does not equal
        // false.
        EXPECT_EQ(app.appliedStateSlots,
                  c.applyOnEnable == false ? std::set<std::string>{} : std::set<std::string>{"Desk"});
        // The state found is the one later levels are compared with: a small
        // move on the same side fires nothing more.
        if (c.applyOnEnable != false) {
            // 150 becomes 151, still inside, and 50 becomes 51, still outside. If the apply had
            // not primed the router, this change could count as the first one and fire the cue
            // again.
            app.handleDMX("sacn", 1, 3, c.level + 1, "en0");
            EXPECT_EQ(app.timesFired(warm), c.fired);
        }
        // Runs what is queued on the main queue while the app still exists, since the rig is
        // destroyed at the end of each pass.
        rig.settle();
    }
}

// The level 150 would meet the cue and feed the camera link, so the disabled show is the reason
// nothing happens. Both ways in are tried: an apply asked for directly and a first frame.
TEST(CurrentDMXState, NothingWhileDisabled) {
    dmxin::Rig rig;
    auto& app = *rig.app;
    app.knownIfaces = {iface("en0")};
    app.doc.settings.dmxAliases = {DMXAlias{.name = "Desk", .net = "sacn", .universe = 1}};
    app.doc.settings.cameraLinks = std::vector<CameraLink>{link("Cam", "gain", "Desk", 1)};
    const auto warm = cue("Warm", trigger::DmxLevel{"Desk", 3, 100, 200});
    app.router.entries = {warm};
    rig.frame("sacn", 1, "en0", {{3, 150}});

    app.applyCurrentDMXState("document opened", std::nullopt);
    app.handleDMXBaseline("sacn", 1, 3, 150, "en0");
    // All rows are checked here, not just those starting with "applied": a disabled show must not
    // even explain itself.
    EXPECT_TRUE(app.rows.empty());
    EXPECT_TRUE(app.linkWrites.empty());
    EXPECT_TRUE(app.appliedStateSlots.empty());
    EXPECT_EQ(app.timesFired(warm), 0);
}

TEST(CurrentDMXState, FirstFrameAppliesOnlyItsAliasAndManualLinks) {
    dmxin::Rig rig;
    auto& app = *rig.app;
    app.knownIfaces = {iface("en0")};
    app.doc.settings.dmxAliases = {DMXAlias{.name = "Front", .net = "sacn", .universe = 1},
                                   DMXAlias{.name = "Back", .net = "sacn", .universe = 2}};
    // Overrides are keyed by the link's id, so the link is built once and copied into the list
    // below. Its channel 9 is at 0 in the frame, which makes a written 77 proof that the override
    // was used and not the channel.
    const auto manual = link("CamM", "gain", "Front", 9);
    app.manualOverrides[manual.id] = 77;
    app.doc.settings.cameraLinks =
        std::vector<CameraLink>{link("CamF", "gain", "Front", 1), link("CamB", "gain", "Back", 1), manual};
    const auto front = cue("Front on", trigger::DmxLevel{"Front", 1, 100, 255});
    const auto back = cue("Back on", trigger::DmxLevel{"Back", 1, 100, 255});
    app.router.entries = {front, back};
    rig.frame("sacn", 1, "en0", {{1, 200}});

    // Only Front delivers at Enable.
    app.setEnabled(true);
    // The order of the rows counts too: the camera row comes before the cue row. CamB and Back on
    // are missing because universe 2 has no frame yet.
    EXPECT_EQ(
        app.rowsStarting("applied"),
        (std::vector<Row>{
            {dash, "system", "applied current DMX state to camera(s) (enabled): CamF \u00D7 1  \u00B7  CamM \u00D7 1"},
            {dash, "system", "applied current DMX state (enabled): Front on \u25B6 WHEN MET"}}));
    EXPECT_EQ(app.appliedStateSlots, std::set<std::string>{"Front"});
    EXPECT_EQ(app.linkWrites, (std::vector<std::string>{"CamF gain 200", "CamM gain 77"}));

    // Back's first frame: only Back's trigger and link, and the manual link
    // again whatever alias the frame is of.
    app.rows.clear();
    // The rows and writes start afresh, but the fire counts do not. The totals of 1 below
    // therefore also show that Front on did not fire a second time.
    app.linkWrites.clear();
    // The frame is stored in the receiver first and then reported to the app, so that the level
    // can be looked up when the report is handled.
    rig.frame("sacn", 2, "en0", {{1, 180}});
    app.handleDMXBaseline("sacn", 2, 1, 180, "en0");
    EXPECT_EQ(
        app.rowsStarting("applied"),
        (std::vector<Row>{
            {dash, "system",
             "applied current DMX state to camera(s) (first frame of Back): CamB \u00D7 1  \u00B7  CamM \u00D7 1"},
            {dash, "system", "applied current DMX state (first frame of Back): Back on \u25B6 WHEN MET"}}));
    EXPECT_EQ(app.linkWrites, (std::vector<std::string>{"CamB gain 180", "CamM gain 77"}));
    EXPECT_EQ(app.timesFired(front), 1);
    EXPECT_EQ(app.timesFired(back), 1);
    EXPECT_EQ(app.appliedStateSlots, (std::set<std::string>{"Back", "Front"}));

    // Its frame on a second interface only primes the router.
    app.rows.clear();
    // Back was already applied from its frame on en0, so the same universe on en1 must not add a
    // second row or fire.
    app.handleDMXBaseline("sacn", 2, 1, 180, "en1");
    EXPECT_TRUE(app.rowsStarting("applied").empty());
    EXPECT_EQ(app.timesFired(back), 1);
    rig.settle();
}

TEST(CurrentDMXState, APinnedAliasTakesOnlyItsConsole) {
    // Two consoles send universe 1: the one on en0 more recently. The alias
    // is pinned to en1, so its cue and link follow en1 alone.
    dmxin::Rig rig;
    auto& app = *rig.app;
    app.knownIfaces = {iface("en0"), iface("en1")};
    app.doc.settings.dmxAliases = {DMXAlias{.name = "Desk", .net = "sacn", .universe = 1},
                                   DMXAlias{.name = "Any", .net = "artnet", .universe = 4}};
    // The pin is kept in the machine's settings, not in the show document that holds the alias.
    app.machine.slotInterfaces["Desk"] = "en1";
    app.doc.settings.cameraLinks = std::vector<CameraLink>{link("Cam", "gain", "Desk", 1)};
    // Exit actions make the two consoles tell apart: en1's 20 fires WHEN UNMET, while en0's 150
    // would fire WHEN MET.
    const auto warm = cue("Warm", trigger::DmxLevel{"Desk", 1, 100, 200}, true);
    const auto any = cue("Any on", trigger::DmxLevel{"Any", 1, 100, 200});
    app.router.entries = {warm, any};
    // Half a second older than en0's frame, so picking the newest frame regardless of the pin
    // would give 150 and fail the test.
    rig.frame("sacn", 1, "en1", {{1, 20}}, std::chrono::milliseconds(500));
    rig.frame("sacn", 1, "en0", {{1, 150}});
    // Unpinned: the newest frame on any interface, the unnamed one included.
    rig.frame("artnet", 4, "en0", {{1, 10}}, std::chrono::milliseconds(500));
    rig.frame("artnet", 4, "", {{1, 150}});

    app.setEnabled(true);
    // Cues from different aliases share one row, in the order of the router's entries.
    EXPECT_EQ(app.rowsStarting("applied"),
              (std::vector<Row>{
                  {dash, "system", "applied current DMX state to camera(s) (enabled): Cam \u00D7 1"},
                  {dash, "system",
                   "applied current DMX state (enabled): Warm \u25B6 WHEN UNMET  \u00B7  Any on \u25B6 WHEN MET"}}));
    EXPECT_EQ(app.linkWrites, std::vector<std::string>{"Cam gain 20"});
    // The lookup has to choose the same console as the apply, or the settings tables would show a
    // level other than the one acted on.
    EXPECT_EQ(app.currentDMXLevel("Desk", 1), 20);
    EXPECT_EQ(app.currentDMXLevel("Any", 1), 150);
    rig.settle();
}

// The links are listed with B before A on purpose: writes follow the list, while the row sorts by
// camera name. A counts two, from channels 2 and 3.
TEST(CurrentDMXState, CameraRowCountsWrittenLinksPerCameraInNameOrder) {
    dmxin::Rig rig;
    auto& app = *rig.app;
    app.knownIfaces = {iface("en0")};
    app.doc.settings.dmxAliases = {DMXAlias{.name = "Desk", .net = "sacn", .universe = 1}};
    auto off = link("A", "gain", "Desk", 4);
    off.enabled = false;
    // This link has an override of 10, but its camera is in `unwritten`, so writeLink records the
    // attempt and then answers that nothing was written.
    const auto manualSilent = link("C", "wb", "Desk", 5);
    app.manualOverrides[manualSilent.id] = 10;
    app.unwritten = {"C"};
    // Four of these must never reach writeLink: the disabled link, the unknown parameter, channel
    // 0, and the alias that does not exist.
    app.doc.settings.cameraLinks = std::vector<CameraLink>{link("B", "gain", "Desk", 1),
                                                           link("A", "gain", "Desk", 2),
                                                           link("A", "wb", "Desk", 3),
                                                           off,
                                                           link("A", "no such parameter", "Desk", 1),
                                                           link("A", "gain", "Desk", 0),
                                                           link("A", "gain", "Nowhere", 1),
                                                           manualSilent};
    rig.frame("sacn", 1, "en0", {{1, 1}, {2, 2}, {3, 3}});

    app.setEnabled(true);
    EXPECT_EQ(app.rowsStarting("applied"),
              (std::vector<Row>{{dash, "system",
                                 "applied current DMX state to camera(s) (enabled): A \u00D7 2  \u00B7  B \u00D7 1"}}));
    // C appears here but not in the row above, because the row counts only writes that writeLink
    // confirmed.
    EXPECT_EQ(app.linkWrites, (std::vector<std::string>{"B gain 1", "A gain 2", "A wb 3", "C wb 10"}));
}

TEST(CurrentGPIOState, ConnectedBoxesApplyAndAreMarked) {
    dmxin::Rig rig;
    auto& app = *rig.app;
    auto stage = std::make_shared<dmxin::ReadBox>("Stage");
    auto pit = std::make_shared<dmxin::ReadBox>("Pit");
    // Position 0 is input 1, so input 1 is on, input 2 is off, and there is no input 3.
    stage->read(ModbusClient::Snapshot::State::connected, std::vector<bool>{true, false});
    pit->read(ModbusClient::Snapshot::State::connecting, std::nullopt);
    app.gpioBoxes = {{"Stage", stage}, {"Pit", pit}};
    const auto door = cue("Door shut", trigger::GpioInput{1, std::nullopt, "Stage"});
    const auto gate = cue("Gate shut", trigger::GpioInput{2, std::nullopt, "Stage"}, true);
    // It has exit actions, so treating the absent input as off would fire WHEN UNMET. An input
    // beyond the read must count as unknown.
    const auto beyond = cue("Input 3", trigger::GpioInput{3, std::nullopt, "Stage"}, true);
    // Wants the input off, so the off reading that arrives later is WHEN MET. With the wanted
    // state unset, as in the cues above, on is what meets the trigger.
    const auto pitCue = cue("Pit open", trigger::GpioInput{1, false, "Pit"});
    app.router.entries = {door, gate, beyond, pitCue};

    app.setEnabled(true);
    EXPECT_EQ(app.rowsStarting("applied"),
              (std::vector<Row>{{dash, "system",
                                 "applied current GPIO state (enabled): Door shut \u25B6 WHEN MET  \u00B7  Gate shut "
                                 "\u25B6 WHEN UNMET"}}));
    EXPECT_EQ(app.appliedStateBoxes, std::set<std::string>{"Stage"});
    EXPECT_EQ(app.timesFired(pitCue), 0);
    EXPECT_EQ(app.timesFired(beyond), 0);

    // The connecting box's first complete read applies it alone.
    app.rows.clear();
    pit->read(ModbusClient::Snapshot::State::connected, std::vector<bool>{false});
    // The second argument limits the apply to that box. Stage is still connected, yet Door shut
    // stays at one fire.
    app.applyCurrentGPIOState("first read of Pit", std::string("Pit"));
    EXPECT_EQ(app.rowsStarting("applied"),
              (std::vector<Row>{
                  {dash, "system", "applied current GPIO state (first read of Pit): Pit open \u25B6 WHEN MET"}}));
    EXPECT_EQ(app.appliedStateBoxes, (std::set<std::string>{"Pit", "Stage"}));
    EXPECT_EQ(app.timesFired(door), 1);

    // The setting off: nothing, and nothing marked.
    app.rows.clear();
    // Emptied first, since both boxes are marked by now and a new mark would otherwise go
    // unnoticed.
    app.appliedStateBoxes.clear();
    app.doc.settings.applyStateOnEnable = false;
    app.applyCurrentGPIOState("enabled", std::nullopt);
    EXPECT_TRUE(app.rows.empty());
    EXPECT_TRUE(app.appliedStateBoxes.empty());
    rig.settle();
}

// The show is never enabled here: the lookups answer from the receiver's frames and the settings
// alone.
TEST(DMXLevelLookups, LevelsAndExcuses) {
    dmxin::Rig rig;
    auto& app = *rig.app;
    app.knownIfaces = {iface("en0"), iface("en1")};
    // Written in capitals while the frames say "sacn": the protocol name must match whatever its
    // case.
    app.doc.settings.dmxAliases = {DMXAlias{.name = "Desk", .net = "SACN", .universe = 7},
                                   DMXAlias{.name = "Pinned", .net = "sacn", .universe = 8},
                                   DMXAlias{.name = "Nodes", .net = "artnet", .universe = 0}};
    app.machine.slotInterfaces["Pinned"] = "en1";
    rig.frame("sacn", 7, "en0", {{1, 11}, {512, 99}});
    rig.frame("sacn", 8, "en0", {{1, 50}});

    struct Level {
        std::string slot;
        std::int64_t channel;
        std::optional<int> want;
    };
    // Channels run from 1 to 512, so 0 and 513 give no level instead of reading outside the frame.
    // No level is also different from 0, which is a real level.
    for (const auto& c : std::vector<Level>{{"Desk", 0, std::nullopt},
                                            {"Desk", 1, 11},
                                            {"Desk", 512, 99},
                                            {"Desk", 513, std::nullopt},
                                            {"Pinned", 1, std::nullopt},  // heard only on en0
                                            {"Nodes", 1, std::nullopt},
                                            {"Nobody", 1, std::nullopt}})
        EXPECT_EQ(app.currentDMXLevel(c.slot, c.channel), c.want) << c.slot << " ch" << c.channel;

    IfaceRule sacnOnly{.name = "en0"};
    sacnOnly.artnet = false;
    IfaceRule artOff{.name = "en1", .enabled = false};
    // Together these rules leave sACN allowed on en0 only and Art-Net nowhere, so Desk is waiting
    // while Nodes is not listened for.
    app.machine.ifaceRules = {sacnOnly, artOff};
    EXPECT_EQ(app.dmxLevelExcuse("Nobody"), "no such universe");
    // Desk does have a frame, with channel 1 at 11, so the excuse does not depend on whether a
    // level is there.
    EXPECT_EQ(app.dmxLevelExcuse("Desk"), "waiting for sACN u7");
    EXPECT_EQ(app.dmxLevelExcuse("Nodes"), "not listening \u2014 no interface allows Art-Net");
    // Both interfaces are still known, but an interface without a rule allows nothing.
    app.machine.ifaceRules = {};
    EXPECT_EQ(app.dmxLevelExcuse("Desk"), "not listening \u2014 no interface allows sACN");
}

TEST(CurrentDMXState, EnableUsesOnlyUniversesArrivingNow) {
    // The desk's last frame came this long ago, against the show's silence
    // time (unset: 10 s).
    struct Case {
        const char* what;
        std::chrono::milliseconds age;
        std::optional<double> silentSeconds;
        bool applied;
    };
    const std::vector<Case> cases = {
        {"arriving now", std::chrono::milliseconds(0), std::nullopt, true},
        {"stopped minutes ago", std::chrono::minutes(3), std::nullopt, false},
        {"stopped longer ago than the show's silence time", std::chrono::seconds(8), 5.0, false},
        {"stopped, but within the show's silence time", std::chrono::seconds(8), 30.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dmxin::Rig rig;
        auto& app = *rig.app;
        app.knownIfaces = {iface("en0")};
        app.doc.settings.dmxAliases = {DMXAlias{.name = "Desk", .net = "sacn", .universe = 1}};
        app.doc.settings.dmxSilentSeconds = c.silentSeconds;
        app.doc.settings.cameraLinks = std::vector<CameraLink>{link("Cam", "gain", "Desk", 3)};
        const auto warm = cue("Warm", trigger::DmxLevel{"Desk", 3, 100, 200});
        app.router.entries = {warm};
        rig.frame("sacn", 1, "en0", {{3, 150}}, c.age);

        app.setEnabled(true);
        if (c.applied) {
            // The opening parenthesis in the prefix leaves out the camera row, which continues
            // with "to camera(s)". The silent branch uses the shorter prefix to rule out both.
            EXPECT_EQ(app.rowsStarting("applied current DMX state ("),
                      (std::vector<Row>{{dash, "system", "applied current DMX state (enabled): Warm \u25B6 WHEN MET"}}));
            EXPECT_EQ(app.timesFired(warm), 1);
            EXPECT_EQ(app.linkWrites, std::vector<std::string>{"Cam gain 150"});
            EXPECT_EQ(app.appliedStateSlots, std::set<std::string>{"Desk"});
        } else {
            // A silent desk's last levels fire nothing and write no camera.
            EXPECT_TRUE(app.rowsStarting("applied").empty());
            EXPECT_EQ(app.timesFired(warm), 0);
            EXPECT_TRUE(app.linkWrites.empty());
            // An alias whose frame was too old is not marked as applied either.
            EXPECT_TRUE(app.appliedStateSlots.empty());
        }
        rig.settle();
    }
}

}  // namespace current_state_test
