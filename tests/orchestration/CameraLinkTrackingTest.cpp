// Camera links at run time: a DMX level drives the linked camera settings
// while ENABLED, a link taken by hand keeps its camera where it stands until
// it is given back, and a camera that connects gets its links sent once per
// connection. First against cameras that only record what they are set to,
// then against the camera fake of tests/peers on 127.0.0.1.
#include "OrchestrationApp.h"

#include "devices/video/CameraRig.h"
#include "support/TcpFake.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>

using namespace orch;
using namespace std::chrono_literals;
using testsupport::TcpFake;
using testsupport::waitUntil;

namespace {

// A camera that records what it is set to, in a state the test sets.
struct TrackedCamera : CameraClient {
    explicit TrackedCamera(std::string name) : CameraClient(std::move(name), testsupport::requireLocal("127.0.0.5")) {}
    void set(const CameraParam& param, double value) override {
        std::lock_guard l(m);
        heard.push_back(param.id + "=" + param.text(value));
    }
    State state() const override {
        std::lock_guard l(m);
        return now;
    }
    void become(State s) {
        std::lock_guard l(m);
        now = s;
    }
    std::vector<std::string> take() {
        std::lock_guard l(m);
        return std::exchange(heard, {});
    }
    mutable std::mutex m;
    std::vector<std::string> heard;
    State now = State::connected;
};

CameraLink trackLink(std::string camera, std::string param, std::string slot, std::int64_t channel) {
    CameraLink l;
    l.camera = std::move(camera);
    l.param = std::move(param);
    l.slot = std::move(slot);
    l.channel = channel;
    return l;
}

// The show's "Stage" universe (sACN 1) as the receiver holds it: the first
// level makes the frame, later ones change it.
struct StageDesk {
    OrchestrationApp& app;
    DMXReceiver::Levels levels{};
    bool started = false;
    void set(int channel, int value) {
        auto before = levels;
        levels[std::size_t(channel - 1)] = std::uint8_t(value);
        if (!started) app.dmxRx.baseline("sacn", 1, levels, "");
        else app.dmxRx.diff("sacn", 1, before, levels, "");
        started = true;
    }
    // A level that arrives and is handled, as the receiver's change would be.
    void move(int channel, int value) {
        set(channel, value);
        app.handleDMX("sacn", 1, channel, value, "");
    }
};

struct TrackRig : Rig {
    std::shared_ptr<TrackedCamera> camA = std::make_shared<TrackedCamera>("Cam A");
    std::shared_ptr<TrackedCamera> camB = std::make_shared<TrackedCamera>("Cam B");
    StageDesk desk{*app};

    TrackRig() {
        app->doc.settings.dmxAliases = {DMXAlias{.name = "Stage", .net = "sacn", .universe = 1}};
        app->cameras = {{"Cam A", camA}, {"Cam B", camB}};
        app->enabled = true;
    }
    std::vector<CameraLink>& links() {
        if (!app->doc.settings.cameraLinks) app->doc.settings.cameraLinks.emplace();
        return *app->doc.settings.cameraLinks;
    }
    std::vector<Row> rowsFrom(std::size_t first) const {
        return {app->rows.begin() + std::ptrdiff_t(first), app->rows.end()};
    }
};

}  // namespace

TEST(CameraLinkTracking, ALevelWritesEveryLinkOnItsChannelThatTheDeskDrives) {
    TrackRig rig;
    auto& app = *rig.app;
    auto& links = rig.links();
    links = {trackLink("Cam A", "gain", "Stage", 7), trackLink("Cam B", "gain", "Stage", 7),
             trackLink("Cam A", "wb", "Stage", 8)};
    // Off, an unknown setting, an alias the show lacks, a channel past the
    // universe: never written, nor recorded.
    auto off = trackLink("Cam A", "tint", "Stage", 7);
    off.enabled = false;
    links.push_back(off);
    links.push_back(trackLink("Cam A", "focusPuller", "Stage", 7));
    links.push_back(trackLink("Cam A", "gain", "Gone", 7));
    links.push_back(trackLink("Cam B", "gain", "Stage", 513));

    EXPECT_EQ(app.cameraTrack("Stage", 7, 0), "\u25B6 Cam A Gain -12 dB   \u25B6 Cam B Gain -12 dB");
    EXPECT_EQ(rig.camA->take(), std::vector<std::string>{"gain=-12 dB"});
    EXPECT_EQ(rig.camB->take(), std::vector<std::string>{"gain=-12 dB"});
    EXPECT_EQ(app.lastWrittenLevel.size(), 2u);
    EXPECT_EQ(app.lastWrittenLevel.at(links[0].id), 0);
    EXPECT_EQ(app.cameraTrack("Stage", 513, 10), "");
    EXPECT_EQ(app.cameraTrack("Gone", 7, 10), "");

    // One of the two taken by hand: only the other follows the desk.
    app.manualOverrides[links[1].id] = 40;
    EXPECT_EQ(app.cameraTrack("Stage", 7, 255), "\u25B6 Cam A Gain 36 dB");
    EXPECT_TRUE(rig.camB->take().empty());
    EXPECT_EQ(rig.camA->take(), std::vector<std::string>{"gain=36 dB"});
    EXPECT_EQ(app.lastWrittenLevel.at(links[1].id), 0);

    // No alias owns the universe, or the show is DISABLED: nothing at all.
    EXPECT_EQ(app.cameraTrack(std::nullopt, 7, 128), "");
    app.enabled = false;
    EXPECT_EQ(app.cameraTrack("Stage", 7, 128), "");
    EXPECT_FALSE(app.writeLink(links[0], 128));
    app.enabled = true;
    // A camera without a live client (suspended, no host) is skipped.
    app.cameras.erase("Cam B");
    app.manualOverrides.clear();
    EXPECT_EQ(app.cameraTrack("Stage", 7, 128), "\u25B6 Cam A Gain 0 dB");
    EXPECT_TRUE(rig.camA->take() == std::vector<std::string>{"gain=0 dB"});
    EXPECT_EQ(app.lastWrittenLevel.at(links[0].id), 128);
    EXPECT_EQ(app.lastWrittenLevel.at(links[1].id), 0);
    EXPECT_FALSE(app.lastWrittenLevel.contains(links[3].id));
    EXPECT_FALSE(app.lastWrittenLevel.contains(links[4].id));
    EXPECT_FALSE(app.lastWrittenLevel.contains(links[5].id));
    EXPECT_FALSE(app.lastWrittenLevel.contains(links[6].id));
}

TEST(CameraLinkTracking, ALinkTakenByHandHoldsUntilGivenBack) {
    TrackRig rig;
    auto& app = *rig.app;
    auto& links = rig.links();
    // "Wings" is the show's, but nothing arrives on it.
    app.doc.settings.dmxAliases.push_back(DMXAlias{.name = "Wings", .net = "sacn", .universe = 2});
    links = {trackLink("Cam A", "gain", "Stage", 7), trackLink("Cam B", "gain", "Wings", 9)};
    const Uuid a = links[0].id, b = links[1].id;
    rig.desk.move(7, 255);
    ASSERT_EQ(rig.camA->take(), std::vector<std::string>{"gain=36 dB"});
    // The desk moved on without a write reaching the camera (DISABLED).
    app.enabled = false;
    rig.desk.move(7, 10);
    app.enabled = true;
    app.viewCalls.clear();

    // Taken where the camera stands: the last level written, not the desk's.
    auto first = app.rows.size();
    app.toggleManual(a);
    EXPECT_EQ(app.manualOverrides.at(a), 255);
    EXPECT_TRUE(rig.camA->take().empty());
    EXPECT_EQ(rig.rowsFrom(first),
              (std::vector<Row>{{"camera", "system",
                                 "MANUAL: 'Cam A' Gain taken by hand where it is, 100% (255) \u2014 Stage ch 7 is "
                                 "ignored until you give it back"}}));
    EXPECT_EQ(app.viewCalls, (std::vector<std::string>{"cues"}));
    EXPECT_EQ(app.effectiveLevel(links[0]), 255);
    // The desk no longer moves it.
    rig.desk.move(7, 0);
    EXPECT_TRUE(rig.camA->take().empty());

    // The slider sends, clamped, and the last written level follows it.
    app.setManualLevel(a, 64);
    EXPECT_EQ(rig.camA->take(), std::vector<std::string>{"gain=-6 dB"});
    EXPECT_EQ(app.lastWrittenLevel.at(a), 64);
    app.setManualLevel(a, 900);
    EXPECT_EQ(rig.camA->take(), std::vector<std::string>{"gain=36 dB"});
    EXPECT_EQ(app.manualOverrides.at(a), 255);
    // A link the desk drives does not move by the slider.
    app.setManualLevel(b, 64);
    EXPECT_TRUE(rig.camB->take().empty());
    EXPECT_FALSE(app.manualOverrides.contains(b));

    // Given back: the level arriving now is sent at once.
    rig.desk.set(7, 128);
    first = app.rows.size();
    app.toggleManual(a);
    EXPECT_FALSE(app.manualOverrides.contains(a));
    EXPECT_EQ(rig.camA->take(), std::vector<std::string>{"gain=0 dB"});
    EXPECT_EQ(rig.rowsFrom(first),
              (std::vector<Row>{{"camera", "system", "resolved: 'Cam A' Gain is back on Stage ch 7 at 50% (128)"}}));

    // Never written and nothing on its channel: taken at half way; given
    // back, nothing is sent and the operator is told why.
    first = app.rows.size();
    app.setManual(b, true);
    EXPECT_EQ(app.manualOverrides.at(b), 128);
    app.setManual(b, false);
    EXPECT_TRUE(rig.camB->take().empty());
    EXPECT_EQ(rig.rowsFrom(first).back(),
              Row("camera", "FAULT",
                  "'Cam B' Gain is back on Wings ch 9, but nothing is arriving there \u2014 the camera holds the "
                  "manual value until it does"));

    // Removed from the show: the override stays, but nothing acts on the id.
    app.setManual(b, true);
    links.pop_back();
    first = app.rows.size();
    app.viewCalls.clear();
    app.toggleManual(b);
    app.setManualLevel(b, 3);
    EXPECT_TRUE(app.manualOverrides.contains(b));
    EXPECT_EQ(app.rows.size(), first);
    EXPECT_TRUE(app.viewCalls.empty());
    EXPECT_TRUE(rig.camB->take().empty());
}

TEST(CameraLinkTracking, ACameraThatConnectsGetsItsLinksOncePerConnection) {
    TrackRig rig;
    auto& app = *rig.app;
    auto& links = rig.links();
    links = {trackLink("Cam A", "gain", "Stage", 7), trackLink("Cam A", "wb", "Stage", 8),
             trackLink("Cam A", "tint", "Stage", 9), trackLink("Cam B", "gain", "Stage", 7),
             // Written by nothing: its alias is gone, its setting unknown.
             trackLink("Cam A", "gain", "Gone", 7), trackLink("Cam A", "focusPuller", "Stage", 7)};
    app.manualOverrides[links[4].id] = 200;
    app.manualOverrides[links[5].id] = 200;
    rig.desk.set(7, 255);
    rig.desk.set(8, 0);
    // Channel 9 taken by hand: its manual level goes, whatever the desk says.
    app.manualOverrides[links[2].id] = 255;
    links[1].enabled = false;

    const std::string back = "camera 'Cam A' is back \u2014 sent the current DMX state (2 settings)";
    auto first = app.rows.size();
    app.cameraCameBack("Cam A");
    EXPECT_EQ(rig.camA->take(), (std::vector<std::string>{"gain=36 dB", "tint=50"}));
    EXPECT_TRUE(rig.camB->take().empty());
    EXPECT_EQ(rig.rowsFrom(first), (std::vector<Row>{{"camera", "system", back}}));
    // A second report while still connected sends nothing.
    app.cameraCameBack("Cam A");
    EXPECT_TRUE(rig.camA->take().empty());
    // Failed, then connected again: sent once more.
    rig.camA->become(CameraClient::State::failed);
    app.cameraCameBack("Cam A");
    EXPECT_FALSE(app.camerasSeenConnected.contains("Cam A"));
    rig.camA->become(CameraClient::State::connected);
    app.cameraCameBack("Cam A");
    EXPECT_EQ(rig.camA->take().size(), 2u);
    EXPECT_EQ(rig.rowsFrom(first).size(), 2u);

    // The show does not apply its state on enable: seen, but nothing sent.
    app.doc.settings.applyStateOnEnable = false;
    rig.camA->become(CameraClient::State::connecting);
    app.cameraCameBack("Cam A");
    rig.camA->become(CameraClient::State::connected);
    first = app.rows.size();
    app.cameraCameBack("Cam A");
    EXPECT_TRUE(app.camerasSeenConnected.contains("Cam A"));
    EXPECT_TRUE(rig.camA->take().empty());
    EXPECT_EQ(app.rows.size(), first);

    // Nothing to send (no frame, no manual level): no row either.
    app.doc.settings.applyStateOnEnable.reset();
    app.camerasSeenConnected.clear();
    links = {trackLink("Cam B", "gain", "Other", 7)};
    app.doc.settings.dmxAliases.push_back(DMXAlias{.name = "Other", .net = "sacn", .universe = 2});
    app.cameraCameBack("Cam B");
    EXPECT_TRUE(rig.camB->take().empty());
    EXPECT_EQ(app.rows.size(), first);
    // A camera without a client is forgotten.
    app.cameras.erase("Cam B");
    app.cameraCameBack("Cam B");
    EXPECT_FALSE(app.camerasSeenConnected.contains("Cam B"));
}

// ---- Against the camera fake, through the client the reconcile makes.

namespace {

// "Cam A" is the camera fake: the live client with its times cut short,
// made and wired by the reconcile once the show's links are set.
void trackLiveCamera(TrackRig& rig, const TcpFake& fake) {
    auto& app = *rig.app;
    app.cameras.clear();
    app.deviceFactories.camera = [](const CameraDef& def, DeviceFactories::Callbacks cb) {
        auto camera = std::make_shared<CameraClient>(def, camtest::quick());
        camera->onEvent = std::move(cb.onEvent);
        camera->onState = std::move(cb.onState);
        camera->start();
        return camera;
    };
    app.deviceFactories.declare = [](CameraClient& camera, std::set<std::string> endpoints) {
        camera.declare(std::move(endpoints));
    };
    app.doc.settings.cameras = std::vector{def<CameraDef>("Cam A", camtest::host(fake))};
}

// The bodies the fake took for the gain, in order.
std::vector<std::string> gainBodies(const TcpFake& fake) {
    std::vector<std::string> out;
    for (const auto& r : camtest::requests(fake, "PUT", "video/gain")) out.push_back(r.body);
    return out;
}

// True once the fake's latest write of a group carries the setting's value
// at `level` (its own ends) and every write of the group was answered.
bool lastPutAnswered(const TcpFake& fake, const std::string& path, const char* param, int level) {
    const auto puts = camtest::requests(fake, "PUT", path);
    if (puts.empty() || camtest::answered(fake, "PUT", path).size() != puts.size()) return false;
    const auto& p = camtest::param(param);
    const auto body = puts.back().json();
    return body.is_object() && body.value(p.field, nlohmann::json()) == std::llround(p.value(level));
}

bool hasRow(const OrchestrationApp& app, const Row& row) {
    return std::find(app.rows.begin(), app.rows.end(), row) != app.rows.end();
}

}  // namespace

TEST(CameraLinkPeers, AnOverrideAgainstTheCameraFakeSendsOnlyWhatTheOperatorMoves) {
    TcpFake fake(camtest::fakeCamera());
    ASSERT_TRUE(fake.ok()) << fake.error();
    TrackRig rig;
    auto& app = *rig.app;
    trackLiveCamera(rig, fake);
    rig.links() = {trackLink("Cam A", "gain", "Stage", 7)};
    const Uuid id = rig.links()[0].id;
    app.reconcileCameras();
    ASSERT_TRUE(app.cameras.contains("Cam A"));
    ASSERT_TRUE(waitUntil([&] { return app.cameras.at("Cam A")->state() == CameraClient::State::connected; }));

    rig.desk.move(7, 255);
    ASSERT_TRUE(fake.waitFor([&] { return gainBodies(fake).size() >= 1; }));
    EXPECT_EQ(nlohmann::json::parse(gainBodies(fake).back()), nlohmann::json({{"gain", 36}}));

    app.toggleManual(id);
    EXPECT_TRUE(hasRow(app, {"camera", "system",
                             "MANUAL: 'Cam A' Gain taken by hand where it is, 100% (255) \u2014 Stage ch 7 is ignored "
                             "until you give it back"}));
    rig.desk.move(7, 0);  // ignored
    // The slider's level is the next body: nothing went between.
    app.setManualLevel(id, 0);
    EXPECT_EQ(app.lastWrittenLevel.at(id), 0);
    ASSERT_TRUE(fake.waitFor([&] { return gainBodies(fake).size() >= 2; }));
    EXPECT_EQ(nlohmann::json::parse(gainBodies(fake)[1]), nlohmann::json({{"gain", -12}}));

    rig.desk.set(7, 128);
    app.toggleManual(id);
    EXPECT_TRUE(hasRow(app, {"camera", "system", "resolved: 'Cam A' Gain is back on Stage ch 7 at 50% (128)"}));
    ASSERT_TRUE(fake.waitFor([&] { return gainBodies(fake).size() >= 3; }));
    EXPECT_EQ(nlohmann::json::parse(gainBodies(fake)[2]), nlohmann::json({{"gain", 0}}));
    EXPECT_EQ(gainBodies(fake).size(), 3u);
}

TEST(CameraLinkPeers, ARestartedCameraGetsTheCurrentStateOncePerConnection) {
    TcpFake fake(camtest::fakeCamera());
    ASSERT_TRUE(fake.ok()) << fake.error();
    TrackRig rig;
    auto& app = *rig.app;
    trackLiveCamera(rig, fake);
    rig.links() = {trackLink("Cam A", "gain", "Stage", 7), trackLink("Cam A", "wb", "Stage", 8)};
    rig.desk.set(7, 255);
    rig.desk.set(8, 0);
    const Row back{"camera", "system", "camera 'Cam A' is back \u2014 sent the current DMX state (2 settings)"};
    const auto backs = [&] { return std::count(app.rows.begin(), app.rows.end(), back); };

    app.reconcileCameras();
    ASSERT_TRUE(waitUntil([&] { return backs() == 1; })) << testing::PrintToString(app.rows);
    ASSERT_TRUE(fake.waitFor([&] { return gainBodies(fake).size() == 1; }));
    EXPECT_EQ(nlohmann::json::parse(gainBodies(fake)[0]), nlohmann::json({{"gain", 36}}));

    // The camera goes away and comes back: one more re-send, no second.
    ASSERT_TRUE(fake.command("refuse"));
    app.setManual(app.doc.settings.cameraLinks->at(0).id, true);
    app.setManualLevel(app.doc.settings.cameraLinks->at(0).id, 0);  // fails: the camera is gone
    ASSERT_TRUE(waitUntil([&] { return app.cameras.at("Cam A")->state() == CameraClient::State::failed; }));
    ASSERT_TRUE(fake.command("back"));
    ASSERT_TRUE(waitUntil([&] { return backs() == 2; }, testsupport::patience)) << testing::PrintToString(app.rows);
    ASSERT_TRUE(fake.waitFor([&] {
        const auto bodies = gainBodies(fake);
        return !bodies.empty() && nlohmann::json::parse(bodies.back()) == nlohmann::json({{"gain", -12}});
    }));
    rig.settle();
    EXPECT_EQ(backs(), 2);

    // Whatever the return set off is all answered before the camera goes
    // again: its writes (the value the client kept, the links sent again)
    // may still be on their way, each group's one after another. A new
    // value of each link goes after every earlier write of its group, so
    // once the camera has answered both, nothing of the return is left.
    app.setManualLevel(app.doc.settings.cameraLinks->at(0).id, 128);
    rig.desk.move(8, 255);
    ASSERT_TRUE(fake.waitFor([&] {
        return lastPutAnswered(fake, "video/gain", "gain", 128) &&
               lastPutAnswered(fake, "video/whiteBalance", "wb", 255);
    })) << testing::PrintToString(fake.lines());

    // With the show's state not applied on enable, a return sends nothing.
    app.doc.settings.applyStateOnEnable = false;
    ASSERT_TRUE(fake.sync());
    const auto sent = camtest::requests(fake, "PUT").size();
    ASSERT_TRUE(fake.command("refuse"));
    app.setManualLevel(app.doc.settings.cameraLinks->at(0).id, 255);
    ASSERT_TRUE(waitUntil([&] { return app.cameras.at("Cam A")->state() == CameraClient::State::failed; }));
    ASSERT_TRUE(fake.command("back"));
    ASSERT_TRUE(waitUntil([&] { return app.camerasSeenConnected.contains("Cam A"); }, testsupport::patience));
    rig.settle();
    EXPECT_EQ(backs(), 2);
    // The value queued while it was away is the client's to deliver; the
    // links are not sent again.
    ASSERT_TRUE(fake.sync());
    EXPECT_LE(camtest::requests(fake, "PUT").size(), sent + 1);
}
