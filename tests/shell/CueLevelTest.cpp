// The level chip of a DMX-level cue fed by a desk sending real sACN on lo:
// the channel's percentage and raw value in the ok ink while the cue is
// live, a faint unfilled "—" until the universe is heard, and the last level
// faint and unfilled once the desk has stopped.
#include "shell/DMXAppRig.h"
#include "support/SacnDesk.h"
#include "ui/mainwindow/CueCells.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct CueLevel : shelltest::DMXAppRig {};

}  // namespace

TEST_F(CueLevel, TheChipReadsTheDesk) {
    ParlaneDocument d;
    d.settings.dmxAliases = {DMXAlias{.name = "desk", .net = "sacn", .universe = 1}};
    CueEntry cue;
    cue.name = "Stage wash";
    cue.trigger = trigger::DmxLevel{.slot = "desk", .channel = 5, .lo = 100, .hi = 255};
    d.entries = {cue};
    d.settings.dmxSilentSeconds = 2.0;
    MachineConfig m;
    m.ifaceRules = {IfaceRule{.name = "lo"}};
    start(d, m);
    app->reloadCues();
    ASSERT_EQ(app->cueDisplayRows.size(), 1u);

    using CueCells::Cell, CueCells::Kind, CueCells::Ink;
    EXPECT_EQ(app->cueCell(0, "level"),
              (Cell{.kind = Kind::level, .text = "\u2014", .ink = Ink::inkFaint, .on = false}));

    testsupport::SacnDesk desk(1);
    ASSERT_TRUE(desk.started()) << "python3 is not installed";
    ASSERT_TRUE(desk.say("unicast 127.0.0.1"));
    ASSERT_TRUE(desk.say("level 5 128"));
    ASSERT_TRUE(desk.say("start"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->cueCell(0, "level").text == "50%  128"; }, testsupport::patience))
        << app->cueCell(0, "level").text << allRows();
    EXPECT_EQ(app->cueCell(0, "level"), (Cell{.kind = Kind::level, .text = "50%  128", .ink = Ink::ok, .on = true}));
    // Switched off, the same level in the mute ink.
    app->doc.entries[0].enabled = false;
    EXPECT_EQ(app->cueCell(0, "level").ink, Ink::mute);
    app->doc.entries[0].enabled = true;

    // The desk stops: the meter no longer passes for live.
    ASSERT_TRUE(desk.say("stop"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->cueCell(0, "level").ink == Ink::inkFaint; }))
        << allRows();
    const Cell silent = app->cueCell(0, "level");
    EXPECT_EQ(silent.text, "50%  128");
    EXPECT_FALSE(silent.on);
    EXPECT_NE(silent.tip.find("nothing is arriving"), std::string::npos) << silent.tip;

    // And back when the desk is heard again.
    ASSERT_TRUE(desk.say("start"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->cueCell(0, "level").ink == Ink::ok; })) << allRows();
    EXPECT_TRUE(app->cueCell(0, "level").on);
}
