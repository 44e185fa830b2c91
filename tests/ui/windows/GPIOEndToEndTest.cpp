// The GPIO window as the operator meets it, through the real start-up on a
// temporary home, over two boxes served by real Modbus TCP servers
// (pymodbus on 127.0.0.1): opened by "Channels…" on the selected row's box
// and by the File menu's item on the first; inputs the server flips and a
// relay a cue pulses read live, with the relay's circuit; a debounce, a
// contact and the overview's Monitor switch stored in the show, the Monitor
// strip following; a name being typed left alone by the tick; and the state
// line for a box that stops answering, a suspended box and no box at all.
#include "shell/DevicePages.h"
#include "shell/MenuKeys.h"
#include "shell/ShellTestSupport.h"

#include "devices/show/ModbusClient.h"
#include "support/TcpFake.h"
#include "ui/mainwindow/GPIOStripView.h"
#include "ui/plate/GPIOKindCellView.h"
#include "ui/plate/MonoCellView.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/DeviceTablesUI.h"
#include "ui/settings/SettingsTable.h"
#include "ui/windows/GPIOCircuitCellView.h"
#include "ui/windows/GPIOWindowController.h"

#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct GPIOEndToEnd : shelltest::Home {
    testsupport::TcpFake stageServer{{.script = "modbus_server.py", .args = {"--control", "--inputs", "00000000"}}};
    testsupport::TcpFake pitServer{{.script = "modbus_server.py", .args = {"--control", "--inputs", "0000"}}};
    std::filesystem::path showPath;
    std::unique_ptr<AppDelegate> app;

    void TearDown() override { app.reset(); }

    static GPIOBoxDef gpioBox(const std::string& name, int port, std::int64_t inputs, std::int64_t relays) {
        GPIOBoxDef b;
        b.name = name;
        b.host = "127.0.0.1:" + std::to_string(port);
        b.inputs = inputs;
        b.relays = relays;
        return b;
    }
    std::string pitHost() const { return "127.0.0.1:" + std::to_string(pitServer.port()); }

    // Stage: 8 inputs, 8 relays; Pit: 4 inputs and 12 relays, inputs 1–3 on
    // the Monitor strip (3 of 16).
    void launch() {
        ParlaneDocument d;
        auto pit = gpioBox("Pit", pitServer.port(), 4, 12);
        pit.inputChannels = std::vector<GPIOChannel>(3);
        for (auto& c : *pit.inputChannels) c.onMonitor = true;
        d.settings.gpioBoxes = std::vector{gpioBox("Stage", stageServer.port(), 8, 8), pit};
        showPath = lastDocument(d);
        app = makeApp();
        app->applicationDidFinishLaunching();
        ASSERT_TRUE(app->window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    }
    ParlaneDocument saved() const {
        app->flushSaves();
        auto loaded = DocStore::load(showPath);
        EXPECT_TRUE(loaded.ok()) << showPath;
        return loaded.ok() ? *loaded.document : ParlaneDocument{};
    }
    const GPIOBoxDef& stored(const std::string& name) const {
        for (const auto& b : *app->doc.settings.gpioBoxes)
            if (b.name == name) return b;
        throw std::runtime_error("no box " + name);
    }
    GPIOWindowController& w() const { return *app->gpioWindow; }
    QWidget* cellAt(QTableView* t, const std::string& id, int row) const { return w().cellAt(t, id, row); }
    std::string monoAt(QTableView* t, const std::string& id, int row) const {
        auto* m = qobject_cast<MonoCellView*>(cellAt(t, id, row));
        return m ? m->text().toStdString() : "(none)";
    }
    PlateField* fieldAt(QTableView* t, const std::string& id, int row) const {
        return qobject_cast<PlateField*>(cellAt(t, id, row));
    }
    GPIOCircuitCellView* circuitAt(int row) const {
        return qobject_cast<GPIOCircuitCellView*>(cellAt(w().relayTable, "rl-circuit", row));
    }
    bool becomes(const std::function<bool()>& test) const { return testsupport::waitUntil(test); }
    QAction* menuItem(const std::string& title) const {
        for (QAction* top : app->window->menuBar()->actions())
            if (top->menu())
                for (QAction* a : top->menu()->actions())
                    if (a->text().toStdString() == title) return a;
        return nullptr;
    }
    const GPIOStripBlock* onMonitorStrip(const std::string& name) const {
        if (!app->gpioStrip || app->gpioStrip->isHidden()) return nullptr;
        for (const auto& b : app->gpioStrip->blocks())
            if (b.name == name) return &b;
        return nullptr;
    }
    std::string state() const { return w().stateLabel->text().toStdString(); }
    QColor stateInk() const { return w().stateLabel->palette().color(QPalette::WindowText); }
};

}  // namespace

TEST_F(GPIOEndToEnd, OpenedOnTheSelectedBoxOrTheFirstAndLiveOverTwoBoxes) {
    ASSERT_TRUE(stageServer.ok()) << "pymodbus server did not start (python3-pymodbus): " << stageServer.error();
    ASSERT_TRUE(pitServer.ok()) << pitServer.error();
    launch();
    ASSERT_TRUE(becomes([&] {
        for (const char* name : {"Stage", "Pit"}) {
            auto live = app->gpioLive(name);
            if (!live || !live->ok || !live->inputs) return false;
        }
        return true;
    })) << "both boxes are read";

    // "Channels…" with the second row selected opens on Pit.
    ASSERT_TRUE(devicepages::showPage(*app, "GPIO"));
    ASSERT_TRUE(app->gpioTable);
    app->gpioTable->selectRow(1);
    PlateButton* channels = devicepages::namedButton(*app, "gpioChannels");
    ASSERT_TRUE(channels);
    EXPECT_EQ(channels->toolTip().toStdString(),
              "name each input and relay, set each input's debounce, and see them live");
    QTest::mouseClick(channels, Qt::LeftButton);
    ASSERT_TRUE(app->gpioWindow);
    EXPECT_TRUE(w().window->isVisible());
    EXPECT_EQ(w().current->name, "Pit");
    EXPECT_EQ(w().inModel->rows, 4);
    EXPECT_EQ(w().relayModel->rows, 12);
    w().window->close();
    EXPECT_FALSE(app->gpioWindow) << "closing forgets the window";

    // The menu item's key, Ctrl+G, with no row selected: the first box.
    app->gpioTable->clearSelection();
    QAction* item = menuItem("GPIO Window\u2026");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
    ASSERT_TRUE(menukeys::activate(app->window));
    menukeys::press(Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(app->gpioWindow);
    EXPECT_EQ(w().current->name, "Stage");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w().window.get()));
    EXPECT_EQ(state().rfind("127.0.0.1:" + std::to_string(stageServer.port()) + " \u00B7 connected", 0), 0u)
        << state();
    EXPECT_EQ(stateInk(), Plate::ok());

    // Inputs the server flips read closed, on the window's own tick.
    ASSERT_TRUE(stageServer.command("input 1 1"));
    ASSERT_TRUE(stageServer.command("input 4 1"));
    EXPECT_TRUE(becomes([&] {
        return monoAt(w().inTable, "in-state", 1) == "\u25CF CLOSED" &&
               monoAt(w().inTable, "in-state", 4) == "\u25CF CLOSED";
    })) << monoAt(w().inTable, "in-state", 1);
    EXPECT_EQ(monoAt(w().inTable, "in-state", 0), "\u25CB open");

    // A relay a cue pulses reads active and its circuit made, then both go back.
    ASSERT_TRUE(circuitAt(0));
    EXPECT_EQ(circuitAt(0)->closed(), false);
    app->execute({action::GpioRelay{.device = "Stage", .relay = 1, .cmd = "pulse", .ms = 1500}}, "pulse", true);
    EXPECT_TRUE(becomes([&] { return monoAt(w().relayTable, "rl-state", 0) == "\u25CF ACTIVE"; }));
    EXPECT_EQ(circuitAt(0)->closed(), true);
    EXPECT_EQ(circuitAt(0)->toolTip().toStdString(), "relay 1's circuit is CLOSED \u2014 made now");
    EXPECT_TRUE(becomes([&] { return monoAt(w().relayTable, "rl-state", 0) == "\u25CB at rest"; }));
    EXPECT_EQ(circuitAt(0)->closed(), false);

    // A debounce is stored, saved and reaches the running client as it is.
    const auto client = app->gpioBoxes.at("Stage");
    devicepages::typeAndReturn(fieldAt(w().inTable, "in-deb", 0), "15 ms");
    EXPECT_EQ(stored("Stage").inputDebounceMs(1), 15);
    EXPECT_EQ(saved().settings.gpioBoxes->front().inputChannels->front().debounceMs, 15);
    EXPECT_EQ(fieldAt(w().inTable, "in-deb", 0)->text(), "15 ms");
    EXPECT_EQ(app->gpioBoxes.at("Stage"), client) << "no reconnect for a debounce";
    devicepages::typeAndReturn(fieldAt(w().inTable, "in-deb", 0), "abc");
    EXPECT_EQ(fieldAt(w().inTable, "in-deb", 0)->text(), "15 ms");
    EXPECT_EQ(stored("Stage").inputChannels->front().debounceMs, 15);
    devicepages::typeAndReturn(fieldAt(w().inTable, "in-deb", 0), "");
    EXPECT_FALSE(stored("Stage").inputChannels) << "an emptied channel leaves no list";
    EXPECT_EQ(fieldAt(w().inTable, "in-deb", 0)->text(), "");
    EXPECT_EQ(fieldAt(w().inTable, "in-deb", 0)->placeholderText(), "20 ms");

    // The contact chip: NC stored; the row reads NC and its meaning, and the
    // circuit of the same resting relay is now made.
    auto* contact = qobject_cast<GPIOKindCellView*>(cellAt(w().relayTable, "rl-contact", 1));
    ASSERT_TRUE(contact);
    ASSERT_TRUE(becomes([&] { return contact->chip()->isVisible() && contact->chip()->width() > 0; }));
    EXPECT_EQ(contact->label(), "NO");
    EXPECT_EQ(contact->noteText(), "closes when active");
    EXPECT_EQ(circuitAt(1)->closed(), false);
    QTest::mouseClick(contact->chip(), Qt::LeftButton);
    ASSERT_TRUE(becomes([&] { return stored("Stage").relayChannels.has_value(); }));
    EXPECT_EQ(stored("Stage").relayChannels->at(1).contact, "nc");
    contact = qobject_cast<GPIOKindCellView*>(cellAt(w().relayTable, "rl-contact", 1));
    EXPECT_EQ(contact->label(), "NC");
    EXPECT_EQ(contact->noteText(), "opens when active");
    EXPECT_FALSE(contact->on());
    EXPECT_TRUE(becomes([&] { return circuitAt(1)->closed() == true; }));
    EXPECT_EQ(monoAt(w().relayTable, "rl-state", 1), "\u25CB at rest");

    // A name being typed survives ten ticks.
    PlateField* name = fieldAt(w().inTable, "in-name", 2);
    ASSERT_TRUE(name);
    name->setFocus();
    QTest::keyClicks(name, "lift ga");
    const int ticks = w().columnReloads;
    ASSERT_TRUE(becomes([&] { return w().columnReloads >= ticks + 30; }));
    EXPECT_EQ(fieldAt(w().inTable, "in-name", 2), name);
    EXPECT_EQ(name->text(), "lift ga");
    QTest::keyClicks(name, "te");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(stored("Stage").inputChannels->at(2).name, "lift gate");

    // The overview's switch on Pit (3 of 16 marked): all 16, then none; the
    // Monitor strip follows.
    w().tick();
    const auto rects = w().overview->blockRects();
    ASSERT_EQ(rects.size(), 2u);
    const QPoint pitSwitch = GPIOStripView::switchRect(rects[1]).center().toPoint();
    EXPECT_EQ(stored("Pit").monitoredCount(), 3);
    QTest::mouseClick(w().overview, Qt::LeftButton, {}, pitSwitch);
    EXPECT_EQ(stored("Pit").monitoredCount(), 16);
    EXPECT_EQ(saved().settings.gpioBoxes->at(1).monitoredCount(), 16);
    ASSERT_TRUE(onMonitorStrip("Pit"));
    EXPECT_EQ(onMonitorStrip("Pit")->monitored, 16);
    EXPECT_EQ(w().current->name, "Stage") << "the switch picks nothing";
    QTest::mouseClick(w().overview, Qt::LeftButton, {}, pitSwitch);
    EXPECT_EQ(stored("Pit").monitoredCount(), 0);
    EXPECT_FALSE(stored("Pit").inputChannels);
    EXPECT_FALSE(onMonitorStrip("Pit"));

    // Pit picked in the picker shows its rows and stays after an edit.
    w().boxPicker->setCurrentIndex(1);
    w().pickedBox();
    EXPECT_EQ(w().current->name, "Pit");
    EXPECT_EQ(w().inModel->rows, 4);
    devicepages::typeAndReturn(fieldAt(w().relayTable, "rl-name", 11), "haze");
    EXPECT_EQ(stored("Pit").relayChannels->size(), 12u);
    EXPECT_EQ(w().current->name, "Pit");
    EXPECT_EQ(fieldAt(w().relayTable, "rl-name", 11)->text(), "haze");

    // Renamed in the Settings tab's GPIO table, Pit stays on show under its
    // new name; a box the window does not show is renamed without moving it.
    PlateField* pitName = devicepages::textCell(app->gpioTable, 1, "gpio-name");
    ASSERT_TRUE(pitName);
    devicepages::typeAndReturn(pitName, "Orchestra pit");
    EXPECT_EQ(stored("Orchestra pit").relayChannels->size(), 12u);
    EXPECT_EQ(w().current->name, "Orchestra pit");
    EXPECT_EQ(w().boxPicker->currentText(), "Orchestra pit");
    devicepages::typeAndReturn(devicepages::textCell(app->gpioTable, 0, "gpio-name"), "Main stage");
    EXPECT_EQ(w().current->name, "Orchestra pit");

    // Pit stops answering: its live words in alarm.
    ASSERT_TRUE(pitServer.command("quit"));
    EXPECT_TRUE(becomes([&] { return stateInk() == Plate::alarm(); })) << state();
    EXPECT_EQ(state().rfind(pitHost() + " \u00B7 ", 0), 0u) << state();

    // Suspended: "· suspended" in faint ink.
    (*app->doc.settings.gpioBoxes)[1].suspended = true;
    app->persist();
    app->applySettings();
    EXPECT_EQ(state(), pitHost() + " \u00B7 suspended");
    EXPECT_EQ(stateInk(), Plate::inkFaint());

    // No boxes at all.
    app->doc.settings.gpioBoxes.reset();
    app->persist();
    app->applySettings();
    EXPECT_FALSE(w().current);
    EXPECT_EQ(state(), "no GPIO boxes in this show \u2014 add one in Settings \u2192 GPIO");
    EXPECT_EQ(stateInk(), Plate::inkFaint());
    EXPECT_FALSE(w().boxPicker->isEnabled());
    EXPECT_EQ(w().inModel->rows, 0);
    EXPECT_EQ(w().relayModel->rows, 0);
}
