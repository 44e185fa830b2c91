// Grabs of the Video page's device tables with their state cells and the
// devices summary under them, for review, under <build>/grabs/orchestration/:
// at night and by day, at the text scales 1.25 and 2.0, with a deck in
// each of the state inks (ok, warning, alarm) and a hub that is down.
#include "devices/video/HyperDeckClient.h"
#include "devices/video/VideohubClient.h"
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/ElidingLabel.h"
#include "ui/plate/MonoCellView.h"
#include "ui/plate/Plate.h"
#include "ui/settings/SettingsApp.h"
#include "ui/settings/SettingsTable.h"

#include <QScrollArea>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct StatusGrabHub : VideohubClient {
    StatusGrabHub(std::string name, State state) : VideohubClient(std::move(name), Inert{}) {
        Snapshot s;
        s.state = state;
        s.deviceName = "Smart Videohub 12G 40x40";
        s.inputs = s.outputs = 40;
        publish(s);
    }
};
struct StatusGrabDeck : HyperDeckClient {
    StatusGrabDeck(std::string name, Snapshot s)
        : HyperDeckClient(std::move(name), testsupport::requireLocal("127.0.0.5"), Inert{}), snap(std::move(s)) {}
    Snapshot snapshot() const override { return snap; }
    Snapshot snap;
};

struct DeviceStatusGrab : mainwindowtest::PlatedAppOnHome<SettingsApp> {
    std::unique_ptr<QWidget> view;

    DeviceStatusGrab() {
        app.doc.settings.videohubs = std::vector{VideohubDef{.name = "Router", .host = "127.0.0.1"},
                                                 VideohubDef{.name = "Backup", .host = "127.0.0.2"}};
        app.videohubs["Router"] = std::make_shared<StatusGrabHub>("Router", VideohubClient::State::connected);
        app.videohubs["Backup"] = std::make_shared<StatusGrabHub>("Backup", VideohubClient::State::failed);
        app.doc.settings.hyperdecks = std::vector{HyperDeckDef{.name = "Deck A", .host = "127.0.0.5"},
                                                  HyperDeckDef{.name = "Deck B", .host = "127.0.0.6"},
                                                  HyperDeckDef{.name = "Deck C", .host = "127.0.0.7"}};
        HyperDeckClient::Snapshot recording;
        recording.state = HyperDeckClient::State::connected;
        recording.transport = "record";
        recording.timecode = "01:02:03:04";
        recording.recordingTime = 5400;
        HyperDeckClient::Snapshot full = recording;
        full.transport = "stopped";
        full.recordingTime = 0;
        HyperDeckClient::Snapshot lost;
        lost.state = HyperDeckClient::State::failed;
        app.hyperdecks["Deck A"] = std::make_shared<StatusGrabDeck>("Deck A", recording);
        app.hyperdecks["Deck B"] = std::make_shared<StatusGrabDeck>("Deck B", full);
        app.hyperdecks["Deck C"] = std::make_shared<StatusGrabDeck>("Deck C", lost);
    }
    ~DeviceStatusGrab() override {
        Plate::setMode(Plate::Mode::night);
        Plate::setScale(1.0);
    }

    // The Video page as the operator sees it, after one status pass.
    QWidget* open(Plate::Mode mode, double scale) {
        Plate::setMode(mode);
        Plate::setScale(scale);
        Plate::applyPalette();
        view.reset();
        app.buildSettingsView();
        view.reset(app.settingsView.data());
        app.refreshSettingsUI();
        view->resize(int(1000 * scale), int(720 * scale));
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        app.showSettings("aliases");
        app.showAliasCategory(4);
        app.DeviceOrchestration::refreshDeviceStatus();
        QCoreApplication::processEvents();
        return view.get();
    }
};

TEST_F(DeviceStatusGrab, TheStateCellsShowEachInkAndTheSummaryNamesWhatIsDown) {
    const struct {
        Plate::Mode mode;
        const char* modeName;
        double scale;
        const char* scaleName;
    } looks[] = {{Plate::Mode::night, "night", 1.25, "1.25"},
                 {Plate::Mode::night, "night", 2.0, "2.0"},
                 {Plate::Mode::day, "day", 1.25, "1.25"},
                 {Plate::Mode::day, "day", 2.0, "2.0"}};
    for (const auto& look : looks) {
        const std::string name = std::string("devices-") + look.modeName + "-" + look.scaleName + ".png";
        SCOPED_TRACE(name);
        QWidget* shown = open(look.mode, look.scale);
        ASSERT_TRUE(app.hdkTable && app.vhTable && app.vhStatusLabel);
        // What the picture shows: each deck's state in its own ink, and the
        // summary's line naming the two devices that are down.
        const auto deck = [&](int row) {
            return qobject_cast<MonoCellView*>(app.hdkTable->cellWidget(row, "hdk-state"));
        };
        ASSERT_TRUE(deck(0) && deck(1) && deck(2));
        EXPECT_EQ(deck(0)->color(), Plate::ok());
        EXPECT_EQ(deck(1)->color(), Plate::warn());
        EXPECT_EQ(deck(2)->color(), Plate::alarm());
        // The window scrolled down to the summary line, as the operator
        // reads it under the tables: the whole line in view.
        QScrollArea* scroll = nullptr;
        for (QWidget* w = app.vhStatusLabel->parentWidget(); w && !scroll; w = w->parentWidget())
            scroll = qobject_cast<QScrollArea*>(w);
        ASSERT_TRUE(scroll);
        scroll->ensureWidgetVisible(app.vhStatusLabel, 0, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(app.vhStatusLabel->visibleRegion().boundingRect(), app.vhStatusLabel->rect());
        EXPECT_TRUE(app.hdkTable->visibleRegion().boundingRect().height() > 0);
        EXPECT_TRUE(testsupport::saveGrab(*shown, "orchestration", name));
    }
}

}  // namespace
