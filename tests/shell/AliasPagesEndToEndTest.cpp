// The aliases page as a new user meets it, through the real start-up and
// window in a network namespace of the test's own: a show whose cue sends
// OSC to "Desk" and sets a level on "universe 1", neither defined yet. On
// the network page lo is let hear OSC and send OSC and sACN; on the aliases
// page the destination and the DMX alias are added and typed in, the alias
// renamed (the cue follows) and pinned to lo. The saved show and the
// machine record hold what was typed; liblo's oscsend fires the cue, whose
// OSC reaches oscdump and whose level reaches an sACN listener on lo. Then a
// Videohub is added in its table, the program quits and starts again on the
// same home: every page shows what was left, and the cue still reaches both.
#include "shell/DevicePages.h"
#include "shell/ShellTestSupport.h"
#include "support/LibloTools.h"
#include "support/NetnsThread.h"

#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/SettingsTable.h"

#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

using namespace std::chrono_literals;

namespace {

struct AliasPagesEndToEnd : shelltest::Home {
    NetnsHere ns;  // before the application object: its sockets live in here
    std::filesystem::path showPath;
    std::unique_ptr<AppDelegate> app;
    pid_t listener = -1;
    std::filesystem::path heard = home.path() / "heard.txt";

    void SetUp() override { REQUIRE_NETNS(ns); }
    void TearDown() override {
        app.reset();
        stopListener();
    }
    void stopListener() {
        if (listener > 0) {
            ::kill(listener, SIGTERM);
            testsupport::reap(listener);
        }
        listener = -1;
    }
    // An sACN listener on lo for universe 5, ready to hear.
    void listenOnLo() {
        stopListener();
        const int out = ::open(heard.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(out, 0);
        listener = testsupport::spawn(
            {"/usr/bin/python3", std::string(PARLANE_PEERS) + "/sacn_listener.py", "5", "--iface", "lo", "--timeout", "30"}, out);
        ::close(out);
        ASSERT_GT(listener, 0);
        ASSERT_TRUE(testsupport::waitUntil([&] { return heardText().find("ready") != std::string::npos; }))
            << heardText();
    }
    // The cue fired from outside: its OSC reaches the desk's oscdump and its
    // level the listener.
    void cueReachesBothPeers(int inPort, testsupport::Oscdump& desk) {
        ASSERT_TRUE(testsupport::oscsend("osc.udp://127.0.0.1:" + std::to_string(inPort), "/go"));
        std::optional<std::string> line;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            QCoreApplication::processEvents();
            return (line = desk.line(50ms)).has_value();
        })) << allRows();
        EXPECT_NE(line->find("/cue/1/start"), std::string::npos) << *line;
        ASSERT_TRUE(testsupport::waitUntil([&] { return heardText().find(" 3=200") != std::string::npos; }))
            << heardText() << allRows();
        EXPECT_NE(heardText().find("levels 5 "), std::string::npos);
    }

    Settings saved() const {
        app->flushSaves();
        auto loaded = DocStore::load(showPath);
        EXPECT_TRUE(loaded.ok()) << showPath;
        return loaded.ok() ? loaded.document->settings : Settings{};
    }
    static void typeAndFinish(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    static void click(QAbstractButton* button) {
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    PlateCheck* loChip(bool tx, int protocol) const {  // 0 OSC, 1 Art-Net, 2 sACN
        for (const auto& r : app->ifaceChecks)
            if (r.name == "lo") return (tx ? r.tx : r.rx)[std::size_t(protocol)].data();
        return nullptr;
    }
    PlateField* destCell(int row, const std::string& column) const {
        return qobject_cast<PlateField*>(app->destTable->cellWidget(row, column));
    }
    std::string heardText() const {
        std::ifstream in(heard);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::string allRows() const {
        std::string s;
        for (const auto& r : app->rows) s += r.source + " | " + r.proto + " | " + r.message + "\n";
        return s;
    }
};

}  // namespace

TEST_F(AliasPagesEndToEnd, ADestinationAndADMXAliasTypedInCarryTheCueToItsPeersBeforeAndAfterARelaunch) {
    const int inPort = testsupport::freeUdpPort();
    const int deskPort = testsupport::freeUdpPort();
    ParlaneDocument d;
    d.settings.oscInEnabled = true;
    d.settings.oscInPort = static_cast<std::uint16_t>(inPort);
    d.settings.oscInTCP = false;
    CueEntry cue;
    cue.trigger = trigger::OscAddress{.address = "/go"};
    cue.actions = {action::OscSend{.dest = "Desk", .address = "/cue/1/start"},
                   action::DmxSet{.slot = "universe 1", .channel = 3, .value = 200}};
    d.entries = {cue};
    showPath = lastDocument(d);
    app = makeApp();
    app->applicationDidFinishLaunching();
    ASSERT_TRUE(app->window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));

    // The network page: lo hears OSC and sends OSC and sACN.
    app->showSettings("network");
    for (const auto& chipAt : {std::pair{false, 0}, std::pair{true, 0}, std::pair{true, 2}}) {
        const bool tx = chipAt.first;
        const int protocol = chipAt.second;
        PlateCheck* chip = loChip(tx, protocol);
        ASSERT_TRUE(chip);
        if (chip->state() != Qt::Checked) click(chip);
        ASSERT_TRUE(testsupport::waitUntil([&] { return loChip(tx, protocol)->state() == Qt::Checked; }))
            << (tx ? "TX " : "RX ") << protocol << "\n"
            << allRows();
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->oscInUDP.contains("lo"); })) << allRows();

    // OSC: a new destination, its name cell in edit.
    app->showSettings("aliases");
    click(app->aliasCategoryButtons[0]);
    click(app->addDestinationButton);
    ASSERT_EQ(app->doc.settings.oscDestinations.size(), 1u);
    auto* name = destCell(0, "d-name");
    ASSERT_TRUE(name);
    ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::focusWidget() == name; }));
    QTest::keyClicks(name, "Desk");
    QTest::keyClick(name, Qt::Key_Return);
    typeAndFinish(destCell(0, "d-host"), "127.0.0.1");
    typeAndFinish(destCell(0, "d-port"), QString::number(deskPort));
    const auto& dest = app->doc.settings.oscDestinations[0];
    EXPECT_EQ(dest.name, "Desk");
    EXPECT_EQ(dest.host, "127.0.0.1");
    EXPECT_EQ(dest.port, deskPort);

    // Lighting: a new DMX alias, renamed, on universe 5, pinned to lo.
    click(app->aliasCategoryButtons[2]);
    click(app->addDMXAliasButton);
    // Adding rebuilds the window: the new row's controls are the new window's.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app->rebuildStaged; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->dmxNameFields.size() == 1 && app->dmxNameFields[0]; }));
    EXPECT_EQ(app->dmxNameFields[0]->text(), "universe 1");
    typeAndFinish(app->dmxNameFields[0], "house");
    EXPECT_EQ(app->rows.back().message, "renamed alias 'universe 1' to 'house' \u2014 1 cue message(s) followed")
        << allRows();
    typeAndFinish(app->dmxUniverseFields[0], "5");
    QComboBox* pin = app->dmxIfacePopups[0];
    const int lo = pin->findData(QString("lo"));
    ASSERT_GE(lo, 0);
    pin->setCurrentIndex(lo);
    Q_EMIT pin->activated(lo);

    const Settings s = saved();
    ASSERT_EQ(s.oscDestinations.size(), 1u);
    EXPECT_EQ(s.oscDestinations[0].name, "Desk");
    EXPECT_EQ(s.oscDestinations[0].port, deskPort);
    ASSERT_EQ(s.dmxAliases.size(), 1u);
    EXPECT_EQ(s.dmxAliases[0].name, "house");
    EXPECT_EQ(s.dmxAliases[0].universe, 5);
    EXPECT_EQ(MachineConfig::load().slotInterfaces["house"], "lo");

    // The show let send from the header, the cue fired from outside
    // reaches both peers.
    click(app->enableButton);
    ASSERT_TRUE(app->enabled);
    testsupport::Oscdump desk(deskPort);
    ASSERT_TRUE(desk.started());
    listenOnLo();
    cueReachesBothPeers(inPort, desk);

    // Video: a Videohub added in its table, named and addressed.
    ASSERT_TRUE(devicepages::showPage(*app, "Video", "Blackmagic Design"));
    click(devicepages::namedButton(*app, "addVideohub"));
    PlateField* hub = devicepages::textCell(app->vhTable, 0, "vh-name");
    ASSERT_TRUE(hub);
    ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::focusWidget() == hub; }));
    QTest::keyClicks(hub, "Router");
    QTest::keyClick(hub, Qt::Key_Return);
    typeAndFinish(devicepages::textCell(app->vhTable, 0, "vh-host"), "127.0.0.1:9990");
    ASSERT_TRUE(app->doc.settings.videohubs);
    ASSERT_EQ(app->doc.settings.videohubs->size(), 1u);
    EXPECT_EQ(app->doc.settings.videohubs->front().name, "Router");

    // Quit (the show is ENABLED: asked, and answered), and start again on
    // the same home.
    shelltest::AlertSeen asked;
    shelltest::answerNextAlert("Quit anyway", &asked);
    app->terminate();
    ASSERT_TRUE(app->terminating);
    app.reset();
    stopListener();
    app = makeApp();
    app->applicationDidFinishLaunching();
    ASSERT_TRUE(app->window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));

    // Every page as it was left: the network chips, the destination, the
    // DMX alias and its pin, the hub.
    app->showSettings("network");
    for (const auto& chipAt : {std::pair{false, 0}, std::pair{true, 0}, std::pair{true, 2}}) {
        PlateCheck* chip = loChip(chipAt.first, chipAt.second);
        ASSERT_TRUE(chip);
        EXPECT_EQ(chip->state(), Qt::Checked) << (chipAt.first ? "TX " : "RX ") << chipAt.second;
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->oscInUDP.contains("lo"); })) << allRows();
    ASSERT_TRUE(devicepages::showPage(*app, "OSC"));
    ASSERT_TRUE(destCell(0, "d-name") && destCell(0, "d-host") && destCell(0, "d-port"));
    EXPECT_EQ(destCell(0, "d-name")->text().toStdString(), "Desk");
    EXPECT_EQ(destCell(0, "d-host")->text().toStdString(), "127.0.0.1");
    EXPECT_EQ(destCell(0, "d-port")->text().toStdString(), std::to_string(deskPort));
    ASSERT_TRUE(devicepages::showPage(*app, "Lighting", "DMX universes"));
    ASSERT_EQ(app->dmxNameFields.size(), 1u);
    EXPECT_EQ(app->dmxNameFields[0]->text().toStdString(), "house");
    EXPECT_EQ(app->dmxUniverseFields[0]->text().toStdString(), "5");
    EXPECT_EQ(app->dmxIfacePopups[0]->currentData().toString().toStdString(), "lo");
    ASSERT_TRUE(devicepages::showPage(*app, "Video", "Blackmagic Design"));
    ASSERT_TRUE(app->vhTable);
    EXPECT_EQ(app->vhTable->model()->rowCount(), 1);
    PlateField* hubName = devicepages::textCell(app->vhTable, 0, "vh-name");
    PlateField* hubHost = devicepages::textCell(app->vhTable, 0, "vh-host");
    ASSERT_TRUE(hubName && hubHost);
    EXPECT_EQ(hubName->text().toStdString(), "Router");
    EXPECT_EQ(hubHost->text().toStdString(), "127.0.0.1:9990");

    // Let send again, the same cue reaches both peers.
    if (!app->enabled) click(app->enableButton);
    ASSERT_TRUE(app->enabled);
    listenOnLo();
    cueReachesBothPeers(inPort, desk);
}
