// The remote page through the real start-up and window, in a network
// namespace of the test's own: an address typed on the page lights Apply,
// Apply stores it in the saved show, and liblo's oscsend to it enables the
// show; a note chosen on the page enables from an in-memory MIDI source; a
// DMX line on sACN follows a desk sending real sACN (≥ 128 enables, below
// disables). Every control is worked as the operator works it.
#include "shell/ShellTestSupport.h"
#include "support/LibloTools.h"
#include "support/NetnsThread.h"
#include "support/SacnDesk.h"

#include "platform/MidiMemory.h"
#include "ui/plate/ElidingLabel.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/RemotePageView.h"
#include "ui/settings/RemoteRowView.h"

#include <QComboBox>
#include <QMainWindow>
#include <QTest>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

struct RemoteEndToEnd : shelltest::Home {
    NetnsHere ns;  // before the application object: its sockets live in here
    std::filesystem::path showPath;
    std::unique_ptr<AppDelegate> app;

    void SetUp() override { REQUIRE_NETNS(ns); }
    void TearDown() override { app.reset(); }

    // The show as this home's last document, heard and sent on lo, through
    // the program's start-up; the window on the remote page.
    void launch(const ParlaneDocument& d, MachineConfig m = {}) {
        m.ifaceRules = {IfaceRule{.name = "lo"}};
        saveMachine(m);
        showPath = lastDocument(d);
        app = makeApp();
        app->applicationDidFinishLaunching();
        ASSERT_TRUE(app->window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
        app->showSettings("remote");
        ASSERT_TRUE(app->remotePage);
        ASSERT_TRUE(app->remotePage->isVisibleTo(app->window));
        ASSERT_TRUE(app->settingsUIReady);
    }

    RemotePageView& page() const { return *app->remotePage; }

    // The show as the program last wrote it.
    Settings saved() const {
        app->flushSaves();
        auto loaded = DocStore::load(showPath);
        EXPECT_TRUE(loaded.ok()) << showPath;
        return loaded.ok() ? loaded.document->settings : Settings{};
    }

    static void choose(QComboBox* box, const QString& title) {
        const int i = box->findText(title);
        ASSERT_GE(i, 0) << title.toStdString();
        box->setCurrentIndex(i);
        Q_EMIT box->activated(i);
    }
    // Types the text over what the field shows and ends the edit with Return.
    static void typeAndFinish(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    long rowsWith(const std::string& proto, const std::string& part, const std::string& triggered = {}) const {
        return std::count_if(app->rows.begin(), app->rows.end(), [&](const MonRow& r) {
            return r.proto == proto && r.message.find(part) != std::string::npos &&
                   (triggered.empty() || r.triggered == triggered);
        });
    }
    std::string allRows() const {
        std::string s;
        for (const auto& r : app->rows)
            s += r.source + " | " + r.proto + " | " + r.message + " | " + r.triggered + "\n";
        return s;
    }
};

TEST_F(RemoteEndToEnd, ATypedOSCAddressLightsApplyIsStoredByItAndEnablesTheShow) {
    const int port = testsupport::freeUdpPort();
    ParlaneDocument d;
    d.settings.oscInEnabled = true;
    d.settings.oscInPort = static_cast<std::uint16_t>(port);
    d.settings.oscInTCP = false;
    launch(d);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->oscInUDP.contains("lo"); }));
    const std::string url = "osc.udp://127.0.0.1:" + std::to_string(port);
    ASSERT_FALSE(app->enabled);

    PlateField* field = page().enableOSCField();
    EXPECT_EQ(field->text().toStdString(), "/parlane/enable");
    EXPECT_FALSE(page().applyButton()->isEnabled());
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "/desk/live");
    EXPECT_EQ(field->text().toStdString(), "/desk/live");
    EXPECT_TRUE(page().applyButton()->isEnabled()) << "typing a new address lights Apply";

    // Typed but not applied: the show still listens for its old address, and
    // the new one is an ordinary message.
    EXPECT_EQ(saved().remoteEnableOSC, std::nullopt);
    ASSERT_TRUE(testsupport::oscsend(url, "/desk/live"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return rowsWith("OSC", "/desk/live") > 0; }, testsupport::patience)) << allRows();
    EXPECT_EQ(rowsWith("OSC", "/desk/live", "\u25B6 remote enable"), 0);
    EXPECT_FALSE(app->enabled);

    QTest::mouseClick(page().applyButton(), Qt::LeftButton);
    EXPECT_EQ(app->doc.settings.remoteEnableOSC, "/desk/live");
    EXPECT_EQ(saved().remoteEnableOSC, "/desk/live") << "Apply saves the show";
    EXPECT_EQ(saved().remoteDisableOSC, "/parlane/disable") << "the first edit stores the shown default";
    EXPECT_FALSE(page().applyButton()->isEnabled()) << "stored: Apply goes dark";
    EXPECT_EQ(field->text().toStdString(), "/desk/live");
    EXPECT_GE(rowsWith("system", "settings applied: OSC-in on :" + std::to_string(port)), 1) << allRows();

    ASSERT_TRUE(testsupport::oscsend(url, "/desk/live"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->enabled; }, testsupport::patience)) << allRows();
    EXPECT_EQ(rowsWith("OSC", "/desk/live", "\u25B6 remote enable"), 1);
    // The old address is no longer the switch: the disable one still is.
    ASSERT_TRUE(testsupport::oscsend(url, "/parlane/disable"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app->enabled; }, testsupport::patience)) << allRows();

    // The status line says where the remote is heard, whole; its button
    // leads to the listen page.
    auto* status = qobject_cast<ElidingLabel*>(page().statusLabel());
    ASSERT_TRUE(status);
    EXPECT_EQ(status->text().toStdString(), "\u00B7 listening on  127.0.0.1:" + std::to_string(port) + " (lo) UDP");
    EXPECT_EQ(status->shown(), status->text());
    QTest::mouseClick(page().listenButton(), Qt::LeftButton);
    EXPECT_EQ(app->selectedTab, 2);
    EXPECT_EQ(app->settingsSubTab, 1);
    EXPECT_FALSE(app->settingsGroupViews[1]->isHidden());
    EXPECT_TRUE(app->settingsGroupViews[3]->isHidden());
}

TEST_F(RemoteEndToEnd, ANoteChosenOnThePageEnablesFromItsChannelOnly) {
    auto mem = std::make_shared<platform::MemoryMidiSystem>();
    platform::MidiSystem::setShared(mem);
    struct Restore {
        ~Restore() { platform::MidiSystem::setShared(nullptr); }
    } restore;
    const auto desk = mem->addSource("Desk port");
    ParlaneDocument d;
    d.settings.midiAliases = {MIDIAlias{.name = "Desk"}};
    MachineConfig m;
    m.midiBindings["Desk"] = MIDIBinding{.inPort = "Desk port", .rx = true};
    launch(d, m);
    ASSERT_FALSE(app->enabled);

    RemoteRowView* row = page().enableRow();
    choose(row->kindPopup(), "MIDI note");
    EXPECT_TRUE(row->numField()->isVisibleTo(app->window)) << "the note's fields show as soon as it is chosen";
    EXPECT_TRUE(row->chPopup()->isVisibleTo(app->window));
    typeAndFinish(row->numField(), "60");
    choose(row->chPopup(), "ch 1");
    ASSERT_TRUE(app->doc.settings.remoteEnableMIDI);
    EXPECT_EQ(app->doc.settings.remoteEnableMIDI->display(), "note 60 ch 1");
    ASSERT_TRUE(saved().remoteEnableMIDI);
    EXPECT_EQ(saved().remoteEnableMIDI->display(), "note 60 ch 1");
    EXPECT_EQ(app->rows.back().message,
              "settings applied: OSC-in off \u00B7 0 OSC dest(s) \u00B7 videohub off \u00B7 remote enable note 60 ch 1 "
              "/ disable off");

    // The same note on another channel is an ordinary note.
    ASSERT_TRUE(mem->injectBytes(desk, std::vector<std::uint8_t>{0x91, 60, 100}).ok());
    ASSERT_TRUE(testsupport::waitUntil([&] { return rowsWith("MIDI", "note on 60 vel 100 \u00B7 ch 2") > 0; }, testsupport::patience))
        << allRows();
    EXPECT_FALSE(app->enabled);

    ASSERT_TRUE(mem->injectBytes(desk, std::vector<std::uint8_t>{0x90, 60, 100}).ok());
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->enabled; }, testsupport::patience)) << allRows();
    EXPECT_EQ(rowsWith("MIDI", "note on 60 vel 100 \u00B7 ch 1", "\u25B6 remote enable"), 1);
}

TEST_F(RemoteEndToEnd, ADMXLineOnSACNFollowsTheDeskAcrossTheMiddle) {
    launch(ParlaneDocument{});
    ASSERT_FALSE(app->enabled);

    choose(page().dmxNetPopup(), "sACN");
    typeAndFinish(page().dmxUniField(), "1");
    typeAndFinish(page().dmxChField(), "5");
    ASSERT_TRUE(app->doc.settings.remoteDMX);
    const auto stored = saved().remoteDMX;
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->wire(), "sacn");
    EXPECT_EQ(stored->universe, 1);
    EXPECT_EQ(stored->channel, 5);

    testsupport::SacnDesk sacn(1);
    ASSERT_TRUE(sacn.started()) << "python3 is not installed";
    ASSERT_TRUE(sacn.say("unicast 127.0.0.1"));
    ASSERT_TRUE(sacn.say("level 5 0"));
    ASSERT_TRUE(sacn.say("start"));
    // The first level only tells the side the fader is on.
    ASSERT_TRUE(testsupport::waitUntil([&] { return rowsWith("system", "remote DMX gate seen at 0") > 0; }, testsupport::patience))
        << allRows();
    EXPECT_FALSE(app->enabled);

    ASSERT_TRUE(sacn.say("level 5 200"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->enabled; }, testsupport::patience)) << allRows();
    ASSERT_TRUE(sacn.say("level 5 50"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app->enabled; }, testsupport::patience)) << allRows();
    EXPECT_EQ(rowsWith("SACN", "u1 ch5", "\u25B6 remote enable"), 1) << allRows();
    EXPECT_EQ(rowsWith("SACN", "u1 ch5", "\u25B6 remote disable"), 1) << allRows();
}

}  // namespace
