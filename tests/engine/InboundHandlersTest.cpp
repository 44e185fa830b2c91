// The DMX, Videohub, Eos and GPIO handlers, called as their sources will
// call them: the rows, the cues they fire and the remote DMX gate.
#include "InboundRig.h"
#include "support/RouteRows.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace inbound_handlers_test {

using inbound::Row;
using inbound::cue;
using inbound::kDisabledText;

namespace {

} // namespace

TEST(InboundHandlers, CallsGiveTheirRowsMatchesAndGateSwitches) {
    inbound::Rig rig;
    auto& app = *rig.app;
    app.doc.settings.dmxAliases = {DMXAlias{.name = "House", .net = "artnet", .universe = 0}};
    app.doc.settings.remoteDMX = RemoteDMX{.net = "artnet", .universe = 0, .channel = 1};
    GPIOBoxDef stage;
    stage.name = "Stage";
    stage.inputChannels = std::vector<GPIOChannel>(3);
    (*stage.inputChannels)[2].name = "Door";
    app.doc.settings.gpioBoxes = std::vector<GPIOBoxDef>{stage};
    app.router.entries = {
        cue("Gate level", trigger::DmxLevel{"House", 1, 255, std::nullopt}),
        cue("Full", trigger::DmxLevel{"House", 2, 255, std::nullopt}),
        cue("Route any", trigger::VideohubRoute{3, std::nullopt, false, "Hub"}),
        cue("Route ext", trigger::VideohubRoute{3, std::nullopt, std::nullopt, "Hub"}),
        cue("Eos 12", trigger::EosCue{1, 12.0, std::nullopt, "Console"}),
        cue("Door opens", trigger::GpioInput{3, false, "Stage"}),
    };
    const std::string disabled = " \u2014 disabled";

    struct Step {
        const char* what;
        std::function<void()> call;
        std::vector<Row> rows;
        bool enabledAfter;
    };
    const std::vector<Step> steps = {
        {"gate channel first seen in a baseline", [&] { app.handleDMXBaseline("artnet", 0, 1, 0, "en0"); },
         {{"\u2014", "system", "remote DMX gate seen at 0 (disable side) \u2014 acting on CHANGES only", ""}},
         false},
        {"a second baseline says nothing", [&] { app.handleDMXBaseline("artnet", 0, 1, 255, "en0"); }, {}, false},
        {"gate crosses to enable", [&] { app.handleDMX("artnet", 0, 1, 255, "en0"); },
         {{"Art-Net", "ART", "u0 ch1 = 100% (255)", "\u25B6 remote enable"}, {"\u2014", "system", "ENABLED", ""}},
         true},
        {"same side", [&] { app.handleDMX("artnet", 0, 1, 200, "en0"); }, {}, true},
        {"same side again", [&] { app.handleDMX("artnet", 0, 1, 130, "en0"); }, {}, true},
        {"a level that fires", [&] { app.handleDMX("artnet", 0, 2, 255, "en0"); },
         {{"Art-Net", "ART", "House \u00B7 u0 ch2 = 100% (255)", "\u25B6 Full (enter)"}}, true},
        {"a stream that fires nothing is folded", [&] {
             app.handleDMX("artnet", 0, 5, 10, "en0");
             app.handleDMX("artnet", 0, 5, 11, "en0");
             app.handleDMX("artnet", 0, 5, 12, "en0");
         },
         {{"Art-Net", "ART", "House \u00B7 u0 ch5 = 4% (10)", ""}}, true},
        {"a universe with no alias", [&] { app.handleDMX("sacn", 7, 1, 0, "en0"); },
         {{"sACN", "SACN", "u7 ch1 = 0% (0)", ""}}, true},
        {"a confirmed route", [&] { app.handleVideohubRoute("Hub", 3, 5, false); },
         {{"Hub", "VH", "route confirmed: out 3 \u2190 in 5", "\u25B6 Route any"}}, true},
        {"an external route", [&] { app.handleVideohubRoute("Hub", 3, 5, true); },
         {{"Hub", "VH", "route changed EXTERNALLY: out 3 \u2190 in 5", "\u25B6 Route any \u00B7 \u25B6 Route ext"}},
         true},
        {"an Eos fire", [&] { app.handleEosCue(EosCue::Event{.list = 1, .cue = "12", .label = "Top"}, "Console", {}); },
         {{"Console", "EOS", "Console: cue 1/12 fire \u201CTop\u201D", "\u25B6 Eos 12"}}, true},
        {"an Eos label a peer made 64 KB long is quoted in part",
         [&] { app.handleEosCue(EosCue::Event{.list = 1, .cue = "13", .label = std::string(65000, 'L')}, "Console", {}); },
         {{"Console", "EOS", "Console: cue 1/13 fire \u201C" + std::string(120, 'L') + "\u2026\u201D", ""}}, true},
        {"an Eos stop of a part, from no console name",
         [&] { app.handleEosCue(EosCue::Event{.list = 1, .cue = "12", .part = 2, .action = EosCue::Action::stop}, "", {}); },
         {{"eos", "EOS", "cue 1/12 part 2 stop", ""}}, true},
        {"a GPIO input opening", [&] { app.handleGPIOInput("Stage", 3, false); },
         {{"Stage", "GPIO", "in 3 \u00B7 Door open", "\u25B6 Door opens (enter)"}}, true},
        {"a GPIO input of an unknown box", [&] { app.handleGPIOInput("Spare", 1, true); },
         {{"Spare", "GPIO", "in 1 closed", ""}}, true},
        {"gate crosses to disable", [&] { app.handleDMX("artnet", 0, 1, 127, "en0"); },
         {{"Art-Net", "ART", "u0 ch1 = 50% (127)", "\u25B6 remote disable"}, {"\u2014", "system", kDisabledText, ""}},
         false},
        {"a level that fires while DISABLED", [&] {
             app.handleDMX("artnet", 0, 2, 0, "en1");
             app.handleDMX("artnet", 0, 2, 255, "en1");
         },
         {{"Art-Net", "ART", "House \u00B7 u0 ch2 = 0% (0)", ""},
          {"Art-Net", "ART", "House \u00B7 u0 ch2 = 100% (255)", "\u25B7 Full (enter)" + disabled}},
         false},
    };
    for (const auto& s : steps) {
        const auto from = app.rows.size();
        s.call();
        EXPECT_EQ(rig.rowsSince(from), s.rows) << s.what;
        EXPECT_EQ(app.enabled, s.enabledAfter) << s.what;
    }
    // The gate channel never fired the cue that waits for its level.
    for (const auto& e : app.router.entries)
        if (e.name == "Gate level") EXPECT_FALSE(app.firedAt.count(e.id));
}

TEST(InboundHandlers, SuggestedTriggersAndTheBeaconFollowEachEvent) {
    inbound::Rig rig;
    auto& app = *rig.app;
    app.doc.settings.dmxAliases = {DMXAlias{.name = "House", .net = "sacn", .universe = 1}};
    auto suggested = [&](const std::function<void()>& call) {
        const auto from = app.rows.size();
        call();
        return app.rows.at(from).suggestedTrigger;
    };
    EXPECT_EQ(suggested([&] { app.handleDMX("sacn", 1, 4, 128, "en0"); }),
              std::optional<Trigger>(trigger::DmxLevel{"House", 4, 128, std::nullopt}));
    EXPECT_EQ(app.beacon.fields().lastIn, "sACN House \u00B7 u1 ch4 = 50% (128)");
    EXPECT_EQ(suggested([&] { app.handleDMX("sacn", 2, 4, 128, "en0"); }), std::nullopt);
    EXPECT_EQ(suggested([&] { app.handleVideohubRoute("Hub", 1, 2, false); }),
              std::optional<Trigger>(trigger::VideohubRoute{1, 2, false, "Hub"}));
    EXPECT_EQ(app.beacon.fields().lastIn, "VH route confirmed: out 1 \u2190 in 2");
    EXPECT_EQ(suggested([&] { app.handleEosCue(EosCue::Event{.list = 2, .cue = "7.5"}, "", {}); }),
              std::optional<Trigger>(trigger::EosCue{2, 7.5, std::nullopt, std::nullopt}));
    EXPECT_EQ(suggested([&] { app.handleEosCue(EosCue::Event{.list = 2, .cue = "x"}, "Eos", {}); }),
              std::optional<Trigger>(trigger::EosCue{2, std::nullopt, std::nullopt, "Eos"}));
    EXPECT_EQ(suggested([&] {
                  app.handleEosCue(EosCue::Event{.list = 2, .cue = "7", .action = EosCue::Action::resume}, "Eos", {});
              }),
              std::nullopt);
    EXPECT_EQ(suggested([&] { app.handleGPIOInput("Stage", 2, true); }),
              std::optional<Trigger>(trigger::GpioInput{2, std::nullopt, "Stage"}));
    EXPECT_EQ(app.beacon.fields().lastIn, "GPIO Stage in 2 closed");
    EXPECT_EQ(app.beacon.fields().count, app.msgCount);
}

TEST(InboundHandlers, WithoutABaselineTheFirstGateLevelAlwaysActs) {
    inbound::Rig rig;
    auto& app = *rig.app;
    app.doc.settings.remoteDMX = RemoteDMX{.net = "sacn", .universe = 3, .channel = 512};
    // Already DISABLED: the level still acts, and the gate says nothing more.
    const auto from = app.rows.size();
    app.handleDMX("sacn", 3, 512, 0, "");
    app.handleDMX("sacn", 3, 512, 100, "");
    EXPECT_EQ(rig.rowsSince(from), (std::vector<Row>{{"sACN", "SACN", "u3 ch512 = 0% (0)", "\u25B6 remote disable"}}));
    EXPECT_EQ(app.remoteDMXLast, std::optional<bool>(false));
    // Another universe's channel 512 is an ordinary level.
    app.handleDMX("sacn", 4, 512, 255, "");
    EXPECT_FALSE(app.enabled);
}

TEST(InboundHandlers, AnEosEventNamesTheCuesFiredByOtherRoutesToo) {
    inbound::Rig rig;
    auto& app = *rig.app;
    app.router.entries = {cue("Eos any", trigger::EosCue{std::nullopt, std::nullopt, std::nullopt, std::nullopt})};
    const FireResult other{.entry = cue("By OSC", trigger::OscAddress{"/eos/out/event/cue/1/5/fire"})};
    const auto from = app.rows.size();
    app.handleEosCue(EosCue::Event{.list = 1, .cue = "5"}, "Eos", {other});
    EXPECT_EQ(rig.rowsSince(from), (std::vector<Row>{{"Eos", "EOS", "Eos: cue 1/5 fire",
                                                      "\u25B7 Eos any \u00B7 \u25B7 By OSC \u2014 disabled"}}));
}

// A hub's route changes that fire nothing fold per output: the first is
// shown, the latest once its window has passed, with the count it stands
// for; a change that fires is shown at once.
TEST(InboundHandlers, AHubsRouteChangesFoldPerOutput) {
    inbound::Rig rig;
    auto& app = *rig.app;
    app.router.entries = {cue("Out 2 on 9", trigger::VideohubRoute{2, 9, std::nullopt, "Hub"})};
    app.setEnabled(true);
    auto from = app.rows.size();
    for (int input = 1; input <= 6; ++input) {
        app.handleVideohubRoute("Hub", 1, input, true);
        app.handleVideohubRoute("Hub", 2, input, true);
    }
    app.handleVideohubRoute("Hub", 2, 9, true);
    EXPECT_EQ(rig.rowsSince(from),
              (std::vector<Row>{{"Hub", "VH", "route changed EXTERNALLY: out 1 \u2190 in 1", ""},
                                {"Hub", "VH", "route changed EXTERNALLY: out 2 \u2190 in 1", ""},
                                {"Hub", "VH", "route changed EXTERNALLY: out 2 \u2190 in 9  (\u00D76)",
                                 "\u25B6 Out 2 on 9"}}));
    from = app.rows.size();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        app.flushFoldedRows();
        return app.rows.size() > from;
    }));
    EXPECT_EQ(rig.rowsSince(from),
              (std::vector<Row>{{"Hub", "VH", "route changed EXTERNALLY: out 1 \u2190 in 6  (\u00D75)", ""}}));
}

// Each output's route is a state: a salvo over 40 outputs whose routes
// were shown before, wider than what a hub's rows may spend at once, says
// every output's new route, one to a row at once or several to a row by the
// collector, each once, none counted as left out.
TEST(InboundHandlers, EveryRouteOfASalvoIsSaidAtOnceOrByTheCollector) {
    inbound::Rig rig;
    auto& app = *rig.app;
    constexpr int outputs = 40;
    for (int o = 1; o <= outputs; ++o) app.handleVideohubRoute("Hub", o, 1, false);
    // The window of every output's last row passes.
    const auto shown = platform::monoNow();
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return platform::seconds(platform::monoNow() - shown) >= HubRouteRows::window; }));
    const auto from = app.rows.size();
    for (int o = 1; o <= outputs; ++o) app.handleVideohubRoute("Hub", o, 2, false);
    app.flushFoldedRows();
    std::map<std::int64_t, int> said;
    for (const auto& row : rig.rowsSince(from)) {
        EXPECT_EQ(std::get<0>(row), "Hub");
        for (const auto& r : routerows::routes(std::get<2>(row))) {
            EXPECT_EQ(r, (routerows::Said{"route confirmed: ", r.output, 2}));
            ++said[r.output];
        }
    }
    ASSERT_EQ(said.size(), static_cast<std::size_t>(outputs));
    for (const auto& [o, n] : said) EXPECT_EQ(n, 1) << "out " << o;
}

// A route of ours that the hub carried out after it was given up on is said
// as taking effect late, and how late; it is no other client's change, so
// only the cues that take any change of the route fire.
TEST(InboundHandlers, ARouteOfOursThatTookEffectLateIsSaidSoAndIsNotExternal) {
    inbound::Rig rig;
    auto& app = *rig.app;
    app.router.entries = {
        cue("Route any", trigger::VideohubRoute{3, std::nullopt, false, "Hub"}),
        cue("Route ext", trigger::VideohubRoute{3, std::nullopt, std::nullopt, "Hub"}),
    };
    app.setEnabled(true);
    const auto from = app.rows.size();
    app.handleVideohubRoute("Hub", 3, 7, true, 45.06);
    EXPECT_EQ(rig.rowsSince(from),
              (std::vector<Row>{{"Hub", "VH", "route took effect late: out 3 \u2190 in 7 (45.1 s after it was sent)",
                                 "\u25B6 Route any"}}));
    EXPECT_EQ(app.rows.at(from).suggestedTrigger, std::optional<Trigger>(trigger::VideohubRoute{3, 7, false, "Hub"}));
    EXPECT_EQ(
        app.lastFields.at("VH"),
        "videohub \u00B7 route took effect late: out 3 \u2190 in 7 (45.1 s after it was sent)   \u25B6 Route any");
    for (const auto& e : app.router.entries) EXPECT_EQ(app.firedAt.count(e.id), e.name == "Route any" ? 1u : 0u);
}

// A device's family of rows is its kind's word and its name, with no "/"
// (where a family ends) whatever the name holds, and two names never share
// a family.
TEST(InboundHandlers, EachDeviceNameIsAFamilyOfItsOwn) {
    const std::vector<std::string> names = {"Hub", "Hub/1", "Hub%2F1", "Hub%252F1", "/", "%", "Hub/", ""};
    std::set<std::string> families;
    for (const auto& name : names) {
        const auto family = InboundHandlers::deviceRowFamily("vh", name);
        EXPECT_EQ(family.find('/'), std::string::npos) << family;
        EXPECT_EQ(family.rfind("vh ", 0), 0u) << family;
        families.insert(family);
    }
    EXPECT_EQ(families.size(), names.size());
    EXPECT_NE(InboundHandlers::deviceRowFamily("vh", "A"), InboundHandlers::deviceRowFamily("hdk", "A"));
}

}  // namespace inbound_handlers_test
