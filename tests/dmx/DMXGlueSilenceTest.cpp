// Silence of the DMX the show depends on: the frame that stands for an
// alias, which aliases are depended on, the silence rows and the banner's
// list, and the show's timeouts. Frames are made on the receiver directly;
// no socket is opened.
#include "GlueApp.h"
#include "GlueShow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace glueshow;
using Rows = std::vector<GlueRow>;
using Slots = std::vector<std::string>;

namespace {

using std::chrono::seconds;

// A frame of one level on an interface, received `ago` before now.
void heard(GlueApp& app, const std::string& net, int universe, const std::string& iface, std::uint8_t level,
           platform::MonoClock::duration ago = {}) {
    DMXReceiver::Levels levels{};
    levels[0] = level;
    app.dmxRx.baseline(net, universe, levels, iface, {platform::monoNow() - ago, platform::wallNow()});
}

std::optional<int> firstLevel(GlueApp& app, const std::string& slot) {
    const auto f = app.frameForSlot(slot);
    if (!f) return std::nullopt;
    return f->levels[0];
}

}  // namespace

// A pinned alias is judged by its interface's frame only; an unpinned one
// by the newest of its universe on any known interface and on none. The
// receiver is asked with the canonical net word.
TEST(DMXGlueSilence, FrameForSlotPinnedAndNewest) {
    GlueRig rig;
    auto& app = rig.app;
    app.knownIfaces = {loopback(), {"eth7", "eth7", "", ""}};
    app.doc.settings.dmxAliases = {alias("U", "sacn", 1), alias("P", "SACN", 1), alias("N", "Art", 3),
                                   alias("T", "sacn", 2), alias("Empty", "sacn", 1)};
    app.machine.slotInterfaces = {{"P", "eth7"}, {"Empty", "eth8"}, {"U", ""}};
    heard(app, "sacn", 1, "lo", 1, seconds(3));
    heard(app, "sacn", 1, "eth7", 2, seconds(2));
    heard(app, "sacn", 1, "", 3, seconds(1));
    heard(app, "sacn", 1, "eth8x", 4);  // not a known interface
    heard(app, "artnet", 3, "eth7", 5);
    // Equal times: the first in interface order stays.
    const auto same = platform::monoNow();
    DMXReceiver::Levels six{}, seven{};
    six[0] = 6;
    seven[0] = 7;
    app.dmxRx.baseline("sacn", 2, six, "lo", {same, platform::wallNow()});
    app.dmxRx.baseline("sacn", 2, seven, "eth7", {same, platform::wallNow()});

    struct Case {
        const char* slot;
        std::optional<int> level;
    };
    const std::vector<Case> cases = {
        {"U", 3}, {"P", 2}, {"N", 5}, {"T", 6}, {"Empty", std::nullopt}, {"ghost", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(firstLevel(app, c.slot), c.level) << c.slot;
}

TEST(DMXGlueSilence, DependedOnSlotsAreEnabledTriggersAndEnabledValidLinksOfKnownAliases) {
    GlueRig rig;
    auto& app = rig.app;
    auto& s = app.doc.settings;
    s.dmxAliases = {alias("E", "sacn", 1), alias("D", "sacn", 2), alias("C", "artnet", 1),
                    alias("B", "sacn", 3), alias("A", "sacn", 4), alias("X", "sacn", 5)};
    app.doc.entries = {levelCue("E", 1), levelCue("D", 1, false), levelCue("ghost", 1), levelCue("E", 2), sendCue("X")};
    s.cameraLinks = std::vector<CameraLink>{link("C", 1), link("B", 1, false), link("A", 1, true, "nope"),
                                            link("gone", 1), link("C", 900)};
    EXPECT_EQ(app.dependedOnSlots(), (Slots{"C", "E"}));
}

// Silent during settling: the banner's list at once, no row. After: one
// row, then nothing while it stays silent, then one resolved row.
TEST(DMXGlueSilence, SilenceRowsWaitForSettlingTheBannerDoesNot) {
    GlueRig rig;
    auto& app = rig.app;
    app.knownIfaces = {loopback()};
    app.doc.settings.dmxAliases = {alias("A", "SACN", 1), alias("B", "artnet", 2)};
    app.doc.entries = {levelCue("B", 1), levelCue("A", 1)};
    heard(app, "artnet", 2, "lo", 9);

    app.checkDMXSilence();
    EXPECT_EQ(app.dmxSilentSlots, Slots{"A"});
    EXPECT_EQ(app.takeRows(), Rows{});
    EXPECT_EQ(app.bannerRefreshes, 1);
    app.checkDMXSilence();
    EXPECT_EQ(app.bannerRefreshes, 1);

    app.endSettling();
    app.checkDMXSilence();
    EXPECT_EQ(app.takeRows(), Rows{fault("nothing arriving on A")});
    app.checkDMXSilence();
    EXPECT_EQ(app.takeRows(), Rows{});
    EXPECT_EQ(app.bannerRefreshes, 1);

    heard(app, "sacn", 1, "lo", 1);
    app.checkDMXSilence();
    EXPECT_EQ(app.takeRows(), Rows{sys("resolved: A is arriving")});
    EXPECT_EQ(app.dmxSilentSlots, Slots{});
    EXPECT_EQ(app.bannerRefreshes, 2);

    // An alias no longer depended on leaves the list and is resolved.
    heard(app, "sacn", 1, "lo", 1, seconds(20));
    app.checkDMXSilence();
    EXPECT_EQ(app.takeRows(), Rows{fault("nothing arriving on A")});
    app.doc.entries = {levelCue("B", 1)};
    app.checkDMXSilence();
    EXPECT_EQ(app.takeRows(), Rows{sys("resolved: A is arriving")});
}

// A stored timeout the settings would never keep counts as unset.
TEST(DMXGlueSilence, TimeoutsIgnoreValuesTheSettingsWouldNotKeep) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::optional<double> stored;
        double silent;
        double loss;
    };
    const std::vector<Case> cases = {
        {std::nullopt, 10.0, 2.5}, {0.0, 10.0, 2.5}, {-3.0, 10.0, 2.5}, {nan, 10.0, 2.5}, {inf, 10.0, 2.5},
        {0.05, 10.0, 2.5},         {0.1, 10.0, 0.1}, {0.4, 10.0, 0.4},  {0.5, 0.5, 0.5},  {60.0, 60.0, 60.0},
    };
    for (const auto& c : cases) {
        GlueRig rig;
        rig.app.doc.settings.dmxSilentSeconds = c.stored;
        rig.app.doc.settings.dmxLossSeconds = c.stored;
        EXPECT_EQ(rig.app.dmxSilentTimeout(), c.silent) << (c.stored ? *c.stored : -1);
        EXPECT_EQ(rig.app.dmxLossTimeout(), c.loss) << (c.stored ? *c.stored : -1);
    }
}

// What the timeout means to the silence check: a frame 5 s old is silent
// under 1 s, not under a hand-edited 0 or negative (the default holds), nor
// 30 s old under 60 s.
TEST(DMXGlueSilence, SilenceUsesTheShowsTimeout) {
    struct Case {
        std::optional<double> stored;
        int ageSeconds;
        bool silent;
    };
    const std::vector<Case> cases = {
        {std::nullopt, 5, false}, {std::nullopt, 20, true}, {1.0, 5, true},    {0.0, 5, false},
        {-1.0, 5, false},         {0.0, 20, true},          {60.0, 30, false},
    };
    for (const auto& c : cases) {
        GlueRig rig;
        auto& app = rig.app;
        app.endSettling();
        app.knownIfaces = {loopback()};
        app.doc.settings.dmxAliases = {alias("A", "sacn", 1)};
        app.doc.entries = {levelCue("A", 1)};
        app.doc.settings.dmxSilentSeconds = c.stored;
        heard(app, "sacn", 1, "lo", 1, seconds(c.ageSeconds));
        app.checkDMXSilence();
        EXPECT_EQ(app.dmxSilentSlots, c.silent ? Slots{"A"} : Slots{})
            << (c.stored ? *c.stored : -1) << " " << c.ageSeconds;
    }
}
