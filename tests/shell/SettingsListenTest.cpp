// The listen and this-machine settings through the real start-up and
// window: the next step leads from network to listen; switching OSC-in on
// and typing a free port saves both in the show file, sums it up in one
// row, moves the listener (a cue fired by oscsend reaches oscdump, the old
// port is free again); launch at login writes the desktop's autostart entry
// before the show is saved; a refused port is said in the Monitor at once
// and in an alert of its own turn, after the click that left the field.
#include "shell/WindowTestSupport.h"
#include "support/LibloTools.h"

#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/EntryRefusal.h"
#include "ui/settings/ListenSectionView.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QWindow>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Whether something holds the UDP port on 127.0.0.1.
bool listenPortTaken(int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool taken = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0;
    ::close(fd);
    return taken;
}

std::string listenFileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct SettingsListen : shelltest::Window {
    fs::path file;
    SettingsListen() {
        app->applicationDidFinishLaunching();  // an empty show, no file: it opens on Settings
        file = home.path() / "Show.parlane";
        app->docURL = file;
    }
    // Types into a field as the operator does, leaving it with Tab.
    void typeAndTab(PlateField* field, const std::string& text) {
        field->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(testsupport::waitUntil([&] { return field->hasFocus(); }));
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QString::fromStdString(text));
        QTest::keyClick(field, Qt::Key_Tab);
    }
    void click(PlateCheck* chip) {
        const std::size_t rows = app->rows.size();
        QTest::mouseClick(chip, Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([&] { return app->rows.size() > rows; }));
    }
};

TEST_F(SettingsListen, OSCInOnAFreePortIsSavedAppliedAndHeard) {
    app->window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->window));
    ASSERT_EQ(app->settingsSubTab, 0);
    PlateButton* next = button("Next: listen →");
    ASSERT_TRUE(next);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(app->settingsSubTab, 1);
    EXPECT_FALSE(app->settingsGroupViews[1]->isHidden());
    EXPECT_EQ(app->settingsSubTabs[1]->kind(), PlateButton::Kind::prominent);

    // The far end, and a show whose cue sends there when /go arrives.
    const int dumpPort = testsupport::freeUdpPort();
    testsupport::Oscdump dump(dumpPort);
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) is not installed";
    app->machine.ifaceRules = {IfaceRule{.name = "lo"}};
    app->refreshSettingsUI();  // the network page's lo row shows the rule it writes back
    app->doc.settings.oscDestinations = {
        OSCDestination{.name = "Show", .host = "127.0.0.1", .port = static_cast<std::uint16_t>(dumpPort)}};
    CueEntry cue;
    cue.name = "Go";
    cue.trigger = trigger::OscAddress{"/go"};
    cue.actions = {action::OscSend{.dest = "Show", .address = "/cue/go", .args = {}}};
    app->doc.entries = {cue};
    app->setEnabled(true);

    auto* listen = app->listenSection.data();
    ASSERT_TRUE(listen);
    const int oldPort = testsupport::freeUdpPort();
    typeAndTab(listen->oscInPortField(), std::to_string(oldPort));
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->doc.settings.oscInPort == oldPort; }));
    click(listen->oscInCheck());
    ASSERT_TRUE(testsupport::waitUntil([&] { return listenPortTaken(oldPort); })) << "OSC-in did not open";

    int port = testsupport::freeUdpPort();
    while (port == oldPort) port = testsupport::freeUdpPort();
    const std::string summary = "settings applied: OSC-in on :" + std::to_string(port) +
                                " · 1 OSC dest(s) · videohub off · remote enable off / disable off";
    typeAndTab(listen->oscInPortField(), std::to_string(port));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app->rows.empty() && app->rows.back().message == summary; }))
        << app->rows.back().message;
    EXPECT_EQ(app->rows.back().source, "—");
    EXPECT_EQ(app->rows.back().proto, "system");

    app->flushSaves();
    const auto saved = nlohmann::json::parse(listenFileText(file), nullptr, false);
    ASSERT_FALSE(saved.is_discarded());
    EXPECT_EQ(saved["settings"]["oscInEnabled"], true);
    EXPECT_EQ(saved["settings"]["oscInPort"], port);

    ASSERT_TRUE(testsupport::waitUntil([&] { return !listenPortTaken(oldPort); })) << "the old port stays open";
    std::optional<std::string> line;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            testsupport::oscsend("osc.udp://127.0.0.1:" + std::to_string(port), "/go");
            line = dump.line(200ms);
            return line.has_value();
        },
        testsupport::patience))
        << "no OSC reached oscdump";
    EXPECT_NE(line->find(" /cue/go"), std::string::npos) << *line;
}

TEST_F(SettingsListen, LaunchAtLoginWritesTheAutostartEntryBeforeTheShowIsSaved) {
    app->window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->window));
    app->showSettings("show");
    const fs::path entry = home.configDir() / "autostart" / "parlane.desktop";
    ASSERT_FALSE(fs::exists(entry));
    ASSERT_TRUE(app->loginCheck);
    click(app->loginCheck);
    app->flushSaves();
    ASSERT_TRUE(fs::exists(entry));
    ASSERT_TRUE(fs::exists(file));
    EXPECT_LE(fs::last_write_time(entry), fs::last_write_time(file));
    EXPECT_EQ(app->machine.launchAtLogin, true);
    EXPECT_EQ(MachineConfig::load().launchAtLogin, true);
    EXPECT_EQ(listenFileText(file).find("launchAtLogin"), std::string::npos);
    EXPECT_EQ(app->loginStatusLabel->text().toStdString(), "· registered — Parlane will launch when you log in");
}


// A port refused as the operator leaves the field, by Return or by a click on
// a tab (pressed and released through the window, as the window system hands
// them over): the FAULT row and the port in force at once, and the alert only
// in a later turn, once the button is up. A message that arrived meanwhile is
// handled before the alert is made and shown, and the click goes where it was
// aimed: the alert does not open between its press and its release, which the
// window it blocks would drop.
TEST_F(SettingsListen, ARefusedPortIsSaidAfterTheClickThatLeftTheFieldInATurnOfItsOwn) {
    app->window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->window));
    const std::string fault = EntryRefusal::portFault("0", "OSC-in", 57130);
    struct Leave {
        const char* how;
        std::function<QWidget*()> target;  // clicked; none: Return
        std::function<bool()> arrived;     // where the click led
    };
    const Leave leaves[] = {
        {"Return", nullptr, [&] { return app->selectedTab == 2 && app->settingsSubTab == 1; }},
        {"Cues tab", [&] { return button("Cues"); }, [&] { return app->selectedTab == 1; }},
        {"network sub-tab", [&] { return app->settingsSubTabs[0].data(); },
         [&] { return app->selectedTab == 2 && app->settingsSubTab == 0; }},
    };
    for (const auto& leave : leaves) {
        SCOPED_TRACE(leave.how);
        app->showSettings("listen");
        auto* field = app->listenSection->oscInPortField();
        ASSERT_TRUE(field->isVisible());
        field->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(testsupport::waitUntil([&] { return field->hasFocus(); }));
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, "0");
        const std::size_t rows = app->rows.size();

        // A cue's message handed to the main thread just before the edit ends.
        std::optional<bool> alertUpWhenHandled;
        platform::DispatchQueue::main()->async(
            [&] { alertUpWhenHandled = app->settingsRefusal && app->settingsRefusal->isVisible(); });

        QWidget* target = leave.target ? leave.target() : nullptr;
        QWindow* window = app->window->windowHandle();
        const QPoint at = target ? target->mapTo(app->window, target->rect().center()) : QPoint();
        if (target) QTest::mousePress(window, Qt::LeftButton, {}, at);
        else QTest::keyClick(field, Qt::Key_Return);
        // The edit has ended: the Monitor says why and the field shows the
        // port in force; no alert yet, the button being still down.
        ASSERT_GT(app->rows.size(), rows);
        EXPECT_EQ(app->rows[rows].proto, "FAULT");
        EXPECT_EQ(app->rows[rows].message, fault);
        EXPECT_EQ(field->text().toStdString(), "57130");
        EXPECT_EQ(shelltest::modalMessageBox(), nullptr);
        if (target) {
            QTest::mouseRelease(window, Qt::LeftButton, {}, at);
            EXPECT_TRUE(leave.arrived()) << "the click that left the field was lost";
        }

        ASSERT_TRUE(testsupport::waitUntil([&] { return app->settingsRefusal && app->settingsRefusal->isVisible(); }));
        EXPECT_EQ(alertUpWhenHandled, std::optional<bool>(false)) << "the message waited for the alert";
        QMessageBox* alert = app->settingsRefusal;
        EXPECT_EQ(alert->parentWidget(), app->window);
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        EXPECT_EQ(alert->informativeText().toStdString(), fault);
        EXPECT_TRUE(leave.arrived());
        EXPECT_EQ(app->doc.settings.oscInPort, 57130);
        alert->button(QMessageBox::Ok)->click();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !app->settingsRefusal; }));
        app->window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(app->window));
    }
}

}  // namespace
