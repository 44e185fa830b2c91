// Camera links whose DMX stops arriving: the fallback sent once per loss,
// the row that says so, the recovery, and nothing while DISABLED.
#include "DMXApp.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace camera_loss_test {

using namespace std::chrono_literals;
using dmxin::iface;
using dmxin::link;
using dmxin::Row;

namespace {

// Drives checkCameraDMXLoss against a rig whose frames can be backdated, since the last argument
// of frame is how long ago the frame was heard. Each test sets up links and frames first, runs the
// check, then compares what it left behind: the rows of source "camera", the commands the two
// recording cameras received, and cameraLostSlots. That set carries the state from one check to
// the next: an alias enters it when its loss is reported and leaves it on recovery, while
// disabled, or when no enabled link uses it. This is why repeating a check must change nothing.
struct LossRig : dmxin::Rig {
    std::shared_ptr<dmxin::RecordingCamera> cam1 = std::make_shared<dmxin::RecordingCamera>("Cam1");
    std::shared_ptr<dmxin::RecordingCamera> cam2 = std::make_shared<dmxin::RecordingCamera>("Cam2");

    LossRig() {
        app->knownIfaces = {iface("en0"), iface("en1")};
        app->doc.settings.dmxAliases = {DMXAlias{.name = "Desk", .net = "sacn", .universe = 1}};
        app->cameras = {{"Cam1", cam1}, {"Cam2", cam2}};
        // With enabled false the check reports nothing and only forgets its losses, so the tests
        // need this set before they expect a row.
        app->enabled = true;
    }
    // Keeps the rows in the order they were written and drops those of other sources, so that a
    // test can compare the whole list exactly.
    std::vector<Row> cameraRows() const {
        std::vector<Row> out;
        for (const auto& r : app->rows)
            if (std::get<0>(r) == "camera") out.push_back(r);
        return out;
    }
};

const std::string resolved = "resolved: Desk is arriving again \u2014 camera links are tracking it";

}  // namespace

TEST(CameraLoss, FallsBackOncePerLossAndResumes) {
    LossRig rig;
    auto& app = *rig.app;
    // The last argument of link is the fallback value. The Cam1 link has one and is sent on a
    // loss; the Cam2 link has none, so it is only counted as holding.
    app.doc.settings.cameraLinks =
        std::vector<CameraLink>{link("Cam1", "gain", "Desk", 1, 0.0), link("Cam2", "wb", "Desk", 2)};

    rig.frame("sacn", 1, "en0", {{1, 9}});
    app.checkCameraDMXLoss();
    EXPECT_TRUE(rig.cameraRows().empty());

    // Heard 3 s ago: past the 2.5 s the show allows when it says nothing.
    rig.frame("sacn", 1, "en0", {{1, 9}}, 3000ms);
    app.checkCameraDMXLoss();
    // The second check sees the same loss with Desk already in cameraLostSlots, so it must add
    // neither a row nor a command. The exact comparisons below would show a repeat of either.
    app.checkCameraDMXLoss();
    const Row lost{"camera", "FAULT",
                   "Desk has not been heard for 2.5 s \u00B7 sent: Cam1 Gain \u2192 0 dB \u00B7 1 link holding"};
    EXPECT_EQ(rig.cameraRows(), std::vector<Row>{lost});
    EXPECT_EQ(rig.cam1->all(), std::vector<std::string>{"gain=0 dB"});
    EXPECT_TRUE(rig.cam2->all().empty());
    EXPECT_EQ(app.cameraLostSlots, std::set<std::string>{"Desk"});

    rig.frame("sacn", 1, "en0", {{1, 9}});
    app.checkCameraDMXLoss();
    // Recovery is told once too: the check before this one wrote the resolved row and emptied the
    // set, which leaves this one nothing to report.
    app.checkCameraDMXLoss();
    EXPECT_EQ(rig.cameraRows(), (std::vector<Row>{lost, {"camera", "system", resolved}}));
    EXPECT_TRUE(app.cameraLostSlots.empty());

    // A new loss is a new fallback.
    rig.frame("sacn", 1, "en0", {{1, 9}}, 3000ms);
    app.checkCameraDMXLoss();
    EXPECT_EQ(rig.cameraRows(), (std::vector<Row>{lost, {"camera", "system", resolved}, lost}));
    // The same fallback goes out again although the camera was last sent that very value; a new
    // loss does not skip it as already done.
    EXPECT_EQ(rig.cam1->all(), (std::vector<std::string>{"gain=0 dB", "gain=0 dB"}));
}

TEST(CameraLoss, TheRowNamesWhatWasSentAndWhatHolds) {
    LossRig rig;
    auto& app = *rig.app;
    const auto manual = link("Cam1", "tint", "Desk", 5, 7.0);
    // Overrides are keyed by link id. This link has a fallback of 7.0, yet while overridden it is
    // neither sent nor counted as holding.
    app.manualOverrides[manual.id] = 128;
    auto off = link("Cam1", "gain", "Desk", 6, 3.0);
    off.enabled = false;
    app.doc.settings.cameraLinks = std::vector<CameraLink>{
        link("Cam1", "gain", "Desk", 1, 6.0),
        link("Cam2", "wb", "Desk", 2, 3200.0),
        link("Nobody", "gain", "Desk", 3, 0.0),  // no client: neither sent nor noted
        link("Cam2", "gain", "Desk", 4),
        link("Cam1", "wb", "Desk", 7),
        manual,
        off,
    };
    // A frame without channel values still counts as hearing the alias; without it Desk would be
    // never heard and no loss would be reported.
    rig.frame("sacn", 1, "en1", {}, 4000ms);
    app.checkCameraDMXLoss();
    // Of the seven links two are sent (Cam1 gain, Cam2 wb) and two hold (Cam2 gain and Cam1 wb,
    // which have no fallback). The one without a client, the overridden one and the disabled one
    // appear in neither part.
    EXPECT_EQ(rig.cameraRows(),
              (std::vector<Row>{{"camera", "FAULT",
                                 "Desk has not been heard for 2.5 s \u00B7 sent: Cam1 Gain \u2192 6 dB  \u00B7  Cam2 "
                                 "White balance \u2192 3200 K \u00B7 2 links holding"}}));
    EXPECT_EQ(rig.cam1->all(), std::vector<std::string>{"gain=6 dB"});
    EXPECT_EQ(rig.cam2->all(), std::vector<std::string>{"wb=3200 K"});

    // Only links that hold: no sent part.
    LossRig holdRig;
    holdRig.app->doc.settings.cameraLinks = std::vector<CameraLink>{link("Cam1", "gain", "Desk", 1)};
    holdRig.frame("sacn", 1, "en0", {}, 4000ms);
    holdRig.app->checkCameraDMXLoss();
    EXPECT_EQ(holdRig.cameraRows(),
              (std::vector<Row>{{"camera", "FAULT", "Desk has not been heard for 2.5 s \u00B7 1 link holding"}}));
}

TEST(CameraLoss, NothingWhileDisabledOrNeverHeard) {
    LossRig rig;
    auto& app = *rig.app;
    // No frame is ever sent on universe 2, so this alias has no last arrival from which a loss
    // could be measured.
    app.doc.settings.dmxAliases.push_back(DMXAlias{.name = "Quiet", .net = "sacn", .universe = 2});
    app.doc.settings.cameraLinks =
        std::vector<CameraLink>{link("Cam1", "gain", "Desk", 1, 0.0), link("Cam2", "gain", "Quiet", 1, 0.0)};

    // Lost while enabled, then disabled: forgotten without a row.
    rig.frame("sacn", 1, "en0", {}, 3000ms);
    app.checkCameraDMXLoss();
    ASSERT_EQ(rig.cameraRows().size(), 1u);
    app.enabled = false;
    app.checkCameraDMXLoss();
    // Emptying the set here is what makes the loss count as new once the show is enabled again.
    EXPECT_TRUE(app.cameraLostSlots.empty());
    EXPECT_EQ(rig.cameraRows().size(), 1u);
    EXPECT_EQ(rig.cam1->all().size(), 1u);

    // Enabled again and still lost: reported and sent anew. Quiet was never
    // heard, so its camera is never touched.
    app.enabled = true;
    app.checkCameraDMXLoss();
    EXPECT_EQ(rig.cameraRows().size(), 2u);
    EXPECT_EQ(rig.cam1->all().size(), 2u);
    EXPECT_TRUE(rig.cam2->all().empty());
    EXPECT_EQ(app.cameraLostSlots, std::set<std::string>{"Desk"});

    // No enabled valid link left: forgotten too.
    app.doc.settings.cameraLinks->front().enabled = false;
    // Desk is still 3 s old at this point, so it leaves the set because no enabled link uses it
    // and not because it recovered. That is why the row count stays at 2, with no resolved row.
    app.doc.settings.cameraLinks->back().enabled = false;
    app.checkCameraDMXLoss();
    EXPECT_TRUE(app.cameraLostSlots.empty());
    EXPECT_EQ(rig.cameraRows().size(), 2u);
}

TEST(CameraLoss, APinnedAliasIsJudgedByItsOwnInterface) {
    LossRig rig;
    auto& app = *rig.app;
    // While pinned, Desk is judged by en1 alone: its frame is 3 s old, past the 2.5 s limit, and
    // the fresh frame on en0 does not help.
    app.machine.slotInterfaces["Desk"] = "en1";
    app.doc.settings.cameraLinks = std::vector<CameraLink>{link("Cam1", "gain", "Desk", 1, 0.0)};
    rig.frame("sacn", 1, "en0", {});
    rig.frame("sacn", 1, "en1", {}, 3000ms);
    app.checkCameraDMXLoss();
    ASSERT_EQ(rig.cameraRows().size(), 1u);

    // Unpinned, the fresh frame on en0 stands for it.
    app.machine.slotInterfaces.clear();
    // No new frame arrives between the two checks; removing the pin alone turns the verdict from
    // lost to heard.
    app.checkCameraDMXLoss();
    EXPECT_EQ(rig.cameraRows().back(), (Row{"camera", "system", resolved}));
}

TEST(CameraLoss, TheTimeoutReadsTheSameInEveryLocale) {
    // A process locale that writes decimals with a comma.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // setlocale returns null when the locale is not installed. Stopping here matters, as the
    // std::locale constructor on the next statement would throw for an unknown name.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the test needs the de_DE.UTF-8 locale";
    const auto globalBefore = std::locale::global(std::locale("de_DE.UTF-8"));

    LossRig rig;
    auto& app = *rig.app;
    // Replaces the 2.5 s default, so the 5 s old frame is past the limit. A formatter that
    // followed the locale would write "4,0" and "0,250" in the row.
    app.doc.settings.dmxLossSeconds = 4.0;
    app.doc.settings.cameraLinks = std::vector<CameraLink>{link("Cam1", "lift.r", "Desk", 1, 0.25)};
    rig.frame("sacn", 1, "en0", {}, 5000ms);
    app.checkCameraDMXLoss();

    // Both locales belong to the whole process, so they are put back before the comparison. The
    // C++ one goes first because setting a named global locale also sets the C locale, which the
    // next line then restores exactly.
    std::locale::global(globalBefore);
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(rig.cameraRows(),
              (std::vector<Row>{
                  {"camera", "FAULT", "Desk has not been heard for 4.0 s \u00B7 sent: Cam1 Lift R \u2192 0.250"}}));
}

TEST(CameraLoss, TheTimerRunsTheCheck) {
    LossRig rig;
    auto& app = *rig.app;
    app.doc.settings.cameraLinks = std::vector<CameraLink>{link("Cam1", "gain", "Desk", 1, 0.0)};
    rig.frame("sacn", 1, "en0", {}, 3000ms);
    // This test never calls the check itself, so the row awaited below has to come from what is
    // wired here. The link and the old frame are in place beforehand, so that a run of the timer
    // finds the loss.
    app.wireDMXReceiver();
    ASSERT_TRUE(app.cameraLossTimer);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !rig.cameraRows().empty(); }));
    EXPECT_EQ(rig.cam1->all(), std::vector<std::string>{"gain=0 dB"});
}

}  // namespace camera_loss_test
