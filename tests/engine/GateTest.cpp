#include "engine/EngineApp.h"
#include "model/JsonCodec.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {
struct Gate : ::testing::Test {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    EngineApp app{defaults};
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const auto& r : app.rows) out.push_back(r.message);
        return out;
    }
};
} // namespace

TEST_F(Gate, SwitchingWritesOneRowAndFlipsBothFacesUnderTheLock) {
    EXPECT_FALSE(app.gateOpen());
    // The DMX sender starts open: a show that starts ENABLED never switches
    // it, and DMX steps are refused while DISABLED before they reach it.
    EXPECT_TRUE(app.dmxTx.gate());
    app.setEnabled(true);
    app.setEnabled(true);
    EXPECT_TRUE(app.enabled);
    EXPECT_TRUE(app.gateOpen());
    EXPECT_TRUE(app.dmxTx.gate());
    EXPECT_TRUE(app.beacon.fields().enabled);
    EXPECT_EQ(app.beacon.pokes(), 1);
    app.disableCmd();
    app.disableCmd();  // already DISABLED: nothing
    EXPECT_FALSE(app.gateOpen());
    EXPECT_FALSE(app.dmxTx.gate());
    app.toggleEnable();
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "ENABLED",
                              "DISABLED — listening and logging continue; no trigger will send anything (a Recall "
                              "button or a test button still does)",
                              "ENABLED"}));
    EXPECT_EQ(app.rows[0].source, "—");
    EXPECT_EQ(app.rows[0].proto, "system");

    // The action queue reads the locked face.
    bool seen = false;
    app.actionQueue->sync([&] { seen = app.gateOpen(); });
    EXPECT_TRUE(seen);
}

TEST_F(Gate, RemoteTriggersEnableFirst) {
    auto trigger = [](const char* json) {
        auto read = jsonio::decodeText<RemoteTrigger>(json);
        EXPECT_TRUE(read.value) << json;
        return read.value;
    };
    using remoteEvent::Note;
    EXPECT_FALSE(app.remoteHit(RemoteEvent{Note{60, 100, 1}}));
    // A note 60 on any channel enables; note 60 on channel 1 disables: a
    // message matching both enables.
    app.doc.settings.remoteEnableMIDI = trigger(R"({"kind":"note","number":60})");
    app.doc.settings.remoteDisableMIDI = trigger(R"({"kind":"note","number":60,"channel":1})");
    EXPECT_EQ(app.remoteHit(RemoteEvent{Note{60, 100, 1}}), true);
    app.doc.settings.remoteEnableMIDI = trigger(R"({"kind":"note","number":60,"channel":2})");
    EXPECT_EQ(app.remoteHit(RemoteEvent{Note{60, 100, 1}}), false);
    EXPECT_EQ(app.remoteHit(RemoteEvent{Note{60, 100, 2}}), true);
    EXPECT_EQ(app.remoteHit(RemoteEvent{Note{61, 100, 1}}), std::nullopt);
}
