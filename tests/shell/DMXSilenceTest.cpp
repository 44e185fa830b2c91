// The DMX the show depends on going quiet, as the one-second timer sees it:
// one silence row per silence after the settling time, and camera links that
// fall back once per loss while ENABLED. A desk sends real sACN on the
// namespace's lo.
#include "devices/video/CameraClient.h"
#include "shell/DMXAppRig.h"
#include "support/SacnDesk.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct DMXSilence : shelltest::DMXAppRig {
    // Desk "desk" on sACN universe 1, unpinned; lo hears sACN.
    static ParlaneDocument show() {
        ParlaneDocument d;
        d.settings.dmxAliases = {DMXAlias{.name = "desk", .net = "sacn", .universe = 1}};
        return d;
    }
    static MachineConfig machine() {
        MachineConfig m;
        m.ifaceRules = {IfaceRule{.name = "lo"}};
        return m;
    }
    bool heard() {
        return testsupport::waitUntil([&] { return app->frameForSlot("desk").has_value(); }, testsupport::patience);
    }
};

// A camera that keeps what it was set to.
struct RecordingCamera : CameraClient {
    using CameraClient::CameraClient;
    void set(const CameraParam& param, double value) override {
        sets.push_back(param.id + "=" + std::to_string(value));
    }
    std::vector<std::string> sets;
};

}  // namespace

TEST_F(DMXSilence, ASilentDeskIsReportedOnceAfterSettlingAndResolvedWhenItReturns) {
    auto d = show();
    CueEntry cue;
    cue.name = "Stage wash";
    cue.trigger = trigger::DmxLevel{.slot = "desk", .channel = 5, .lo = 100, .hi = 255};
    d.entries = {cue};
    d.settings.dmxSilentSeconds = 0.5;
    start(d, machine());

    // Never heard, while settling: silent at once, but no row yet.
    app->checkDMXSilence();
    EXPECT_EQ(app->dmxSilentSlots, std::vector<std::string>{"desk"});
    EXPECT_EQ(rowsOf("\u2014", "FAULT", "nothing arriving on desk"), 0);

    testsupport::SacnDesk desk(1);
    ASSERT_TRUE(desk.started()) << "python3 is not installed";
    ASSERT_TRUE(desk.say("unicast 127.0.0.1"));
    ASSERT_TRUE(desk.say("start"));
    ASSERT_TRUE(heard()) << allRows();
    app->checkDMXSilence();
    EXPECT_TRUE(app->dmxSilentSlots.empty());

    // Settled: the desk stops, and the timer finds it silent.
    app->launchedAt -= 31s;
    ASSERT_TRUE(desk.say("stop"));
    ASSERT_TRUE(rowComes("\u2014", "FAULT", "nothing arriving on desk")) << allRows();
    app->checkDMXSilence();
    app->checkDMXSilence();
    EXPECT_EQ(rowsOf("\u2014", "FAULT", "nothing arriving on desk"), 1);

    ASSERT_TRUE(desk.say("start"));
    ASSERT_TRUE(rowComes("\u2014", "system", "resolved: desk is arriving")) << allRows();
    EXPECT_EQ(rowsOf("\u2014", "FAULT", "nothing arriving on desk"), 1);
    EXPECT_TRUE(app->dmxSilentSlots.empty());
}

TEST_F(DMXSilence, CameraLinksFallBackOncePerLossWhileEnabled) {
    auto d = show();
    d.settings.dmxLossSeconds = 0.5;
    d.settings.cameraLinks = std::vector<CameraLink>{
        CameraLink{.camera = "cam1", .param = "gain", .slot = "desk", .channel = 7, .onLost = 0.0},
        CameraLink{.camera = "cam1", .param = "wb", .slot = "desk", .channel = 8},
    };
    start(d, machine());
    auto camera = std::make_shared<RecordingCamera>("cam1", "127.0.0.1");
    app->cameras["cam1"] = camera;
    app->setEnabled(true);

    testsupport::SacnDesk desk(1);
    ASSERT_TRUE(desk.started()) << "python3 is not installed";
    ASSERT_TRUE(desk.say("unicast 127.0.0.1"));
    ASSERT_TRUE(desk.say("start"));
    ASSERT_TRUE(heard()) << allRows();
    // The first frame's levels went to the camera; what follows is the loss.
    ASSERT_TRUE(testsupport::waitUntil([&] { return camera->sets.size() == 2; })) << allRows();
    camera->sets.clear();

    const std::string lost =
        "desk has not been heard for 0.5 s \u00B7 sent: cam1 Gain \u2192 0 dB \u00B7 1 link holding";
    ASSERT_TRUE(desk.say("stop"));
    ASSERT_TRUE(rowComes("camera", "FAULT", lost)) << allRows();
    app->checkCameraDMXLoss();
    app->checkCameraDMXLoss();
    EXPECT_EQ(rowsOf("camera", "FAULT", lost), 1);
    EXPECT_EQ(camera->sets, std::vector<std::string>{"gain=" + std::to_string(0.0)});

    // DISABLED forgets the loss without a row; ENABLED again finds it anew.
    app->setEnabled(false);
    app->checkCameraDMXLoss();
    EXPECT_TRUE(app->cameraLostSlots.empty());
    EXPECT_EQ(rowsOf("camera", "FAULT", lost), 1);
    app->setEnabled(true);
    app->checkCameraDMXLoss();
    EXPECT_EQ(rowsOf("camera", "FAULT", lost), 2);
    // Enabled, the levels last heard went first, then the loss's value again.
    EXPECT_EQ(camera->sets, (std::vector<std::string>{"gain=" + std::to_string(0.0), "gain=" + std::to_string(-12.0),
                                                      "wb=" + std::to_string(2500.0), "gain=" + std::to_string(0.0)}));

    ASSERT_TRUE(desk.say("start"));
    ASSERT_TRUE(rowComes("camera", "system", "resolved: desk is arriving again \u2014 camera links are tracking it"))
        << allRows();
    EXPECT_EQ(rowsOf("camera", "FAULT", lost), 2);
}
