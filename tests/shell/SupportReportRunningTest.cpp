// The support report of the running program, through the real start-up and
// the Help menu's item, in a network namespace of the test's own with a desk
// sending real sACN on its 127.0.0.1: the report names the desk on lo, lands
// in the desktop folder user-dirs.dirs names (else in the home folder), says
// so in a row and is shown by a file manager on a D-Bus daemon of the test's
// own; without a file manager, its folder goes to xdg-open (a fake on PATH
// here). A folder that refuses the file gives one FAULT row and leaves
// nothing behind.
//
// The xdg-open case needs the desktop opener (platform/Opener.cpp); until it
// is built, that case fails with the opener's own reason in a FAULT row.
#include "shell/ShellTestSupport.h"
#include "support/MountNamespace.h"
#include "support/NetnsThread.h"
#include "support/SacnDesk.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string readRunningFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> folderNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    return names;
}

// dbus-daemon on a socket in the given folder, for the life of the object.
class ReportBus {
public:
    explicit ReportBus(const fs::path& folder) {
        const QString socket = QString::fromStdString((folder / "bus").string());
        address_ = "unix:path=" + socket;
        daemon_.setProgram("dbus-daemon");
        daemon_.setArguments({"--session", "--nofork", "--nopidfile", "--address=" + address_});
        daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon_.start();
        if (!daemon_.waitForStarted(int(testsupport::patience.count()))) return;
        // The socket's file comes before the daemon listens on it: on a
        // loaded machine a peer connecting at once is refused. The bus is up
        // once it answers.
        ok_ = testsupport::waitUntil([&] { return QFile::exists(socket) && answers(); });
    }
    ~ReportBus() {
        daemon_.terminate();
        if (!daemon_.waitForFinished(10'000)) daemon_.kill();
        daemon_.waitForFinished(10'000);
    }
    ReportBus(const ReportBus&) = delete;
    ReportBus& operator=(const ReportBus&) = delete;
    bool ok() const { return ok_; }
    QString address() const { return address_; }

private:
    bool answers() const {
        const QString probe = "report-bus-probe " + address_;
        bool up = false;
        {
            QDBusConnection bus = QDBusConnection::connectToBus(address_, probe);
            up = bus.isConnected() && bus.call(QDBusMessage::createMethodCall("org.freedesktop.DBus",
                                                                              "/org/freedesktop/DBus",
                                                                              "org.freedesktop.DBus", "GetId"),
                                               QDBus::Block, 10'000)
                                              .type() == QDBusMessage::ReplyMessage;
        }
        QDBusConnection::disconnectFromBus(probe);
        return up;
    }

    QProcess daemon_;
    QString address_;
    bool ok_ = false;
};

// A file manager on the bus: org.freedesktop.FileManager1 at its usual path,
// noting the items each ShowItems call names.
class FakeFileManager : public QDBusVirtualObject {
public:
    explicit FakeFileManager(const QString& address) : name_("fake-file-manager " + address) {
        QDBusConnection bus = QDBusConnection::connectToBus(address, name_);
        ok_ = bus.isConnected() && bus.registerVirtualObject("/org/freedesktop/FileManager1", this) &&
              bus.registerService("org.freedesktop.FileManager1");
    }
    ~FakeFileManager() override {
        QDBusConnection(name_).unregisterObject("/org/freedesktop/FileManager1");
        QDBusConnection::disconnectFromBus(name_);
    }
    bool ok() const { return ok_; }
    std::vector<std::string> shown() const {
        std::lock_guard hold(lock_);
        return shown_;
    }

    QString introspect(const QString&) const override {
        return "<interface name=\"org.freedesktop.FileManager1\"><method name=\"ShowItems\">"
               "<arg type=\"as\" name=\"URIs\" direction=\"in\"/><arg type=\"s\" name=\"StartupId\" direction=\"in\"/>"
               "</method></interface>";
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != "org.freedesktop.FileManager1" || message.member() != "ShowItems") return false;
        {
            std::lock_guard hold(lock_);
            for (const auto& uri : message.arguments().value(0).toStringList()) shown_.push_back(uri.toStdString());
        }
        connection.send(message.createReply());
        return true;
    }

private:
    QString name_;
    bool ok_ = false;
    mutable std::mutex lock_;
    std::vector<std::string> shown_;
};

struct SupportReportRunning : shelltest::Home {
    NetnsHere ns;  // before the application object: its sockets live in here
    // What the program runs with (its session bus, the file manager on it,
    // the environment a case sets) outlives it: the program ends first,
    // since its threads read the environment, and talk to the bus, for as
    // long as it runs.
    std::optional<ReportBus> bus;
    std::optional<FakeFileManager> files;
    std::vector<std::unique_ptr<testsupport::ScopedEnv>> env;
    std::unique_ptr<AppDelegate> app;

    void SetUp() override {
        REQUIRE_NETNS(ns);
        ASSERT_FALSE(QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            << "dbus-daemon is not installed (scripts/deps.sh installs it)";
    }
    void TearDown() override {
        app.reset();
        files.reset();
        bus.reset();
        env.clear();
    }

    // Sets (or, with nothing, unsets) a variable until the program has ended.
    void setEnv(const char* name, const std::optional<std::string>& value) {
        env.push_back(std::make_unique<testsupport::ScopedEnv>(name, value));
    }
    // A session bus of the case's own, named in the environment.
    void startBus() {
        bus.emplace(home.path());
        ASSERT_TRUE(bus->ok());
        setEnv("DBUS_SESSION_BUS_ADDRESS", bus->address().toStdString());
    }

    // user-dirs.dirs naming the desktop folder, as the desktop writes it.
    void nameDesktop(const std::string& folder) {
        std::ofstream out(home.configDir() / "user-dirs.dirs");
        out << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"" << folder << "\"\n";
    }

    void launch() {
        saveLoopbackMachine();
        ParlaneDocument d;
        d.settings.dmxAliases = {DMXAlias{.name = "desk", .net = "sacn", .universe = 1}};
        app = launchWith(d);
        ASSERT_TRUE(app->window);
    }

    // The Help menu's item, as the operator picks it.
    void pickCollect() {
        QAction* found = nullptr;
        for (const auto& menu : app->mainMenus)
            for (QAction* a : menu->actions())
                if (a->text().toStdString() == "Collect Support Report\u2026") found = a;
        ASSERT_TRUE(found);
        ASSERT_TRUE(found->isEnabled());
        found->trigger();
    }

    // The FAULT rows of the report's writing and showing (a machine without
    // MIDI says so in a FAULT row of its own at launch).
    std::vector<std::string> reportFaults() const {
        std::vector<std::string> out;
        for (const auto& m : messages(*app, "FAULT"))
            if (m.rfind("could not open ", 0) == 0 || m.rfind("could not write the support report", 0) == 0)
                out.push_back(m);
        return out;
    }

    std::vector<std::string> reports(const fs::path& folder) const {
        std::vector<std::string> out;
        for (const auto& n : folderNames(folder))
            if (n.rfind("Parlane support ", 0) == 0) out.push_back(n);
        return out;
    }
};

}  // namespace

TEST_F(SupportReportRunning, TheReportNamesTheDeskAndIsShownInTheFileManager) {
    const fs::path desktop = home.path() / "Schreibtisch";
    fs::create_directories(desktop);
    nameDesktop("$HOME/Schreibtisch");
    ASSERT_NO_FATAL_FAILURE(startBus());
    files.emplace(bus->address());
    ASSERT_TRUE(files->ok());

    launch();
    testsupport::SacnDesk desk(1, "Desk");
    ASSERT_TRUE(desk.started()) << "python3 is not installed";
    ASSERT_TRUE(desk.say("unicast 127.0.0.1"));
    ASSERT_TRUE(desk.say("start"));
    const std::string aliasHeard = " frames, last 0 s ago on lo from \u201CDesk\u201D";
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return app->supportReport(platform::wallNow()).find(aliasHeard) != std::string::npos; }, 10s))
        << app->supportReport(platform::wallNow());

    pickCollect();
    const auto written = reports(desktop);
    ASSERT_EQ(written.size(), 1u);
    const fs::path file = desktop / written[0];
    // "Parlane support yyyy-MM-dd HHmm.txt"
    EXPECT_EQ(written[0].size(), std::string("Parlane support 2026-12-15 1531.txt").size()) << written[0];
    EXPECT_EQ(messages(*app, "system").back(), "support report written to " + file.string());
    const std::string text = readRunningFile(file);
    EXPECT_NE(text.find("\ndesk  sacn u1  pinned:(any)  "), std::string::npos) << text;
    EXPECT_NE(text.find(aliasHeard + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\non   lo       127.0.0.1        rx:OSC+ART+SACN   sacn 0 s ago"), std::string::npos) << text;
    EXPECT_NE(text.find("\ngate              DISABLED\n"), std::string::npos);
    EXPECT_NE(text.find("\ndocument          " + (home.path() / "Show.parlane").string() + "\n"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');

    const std::string uri =
        QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded).toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !files->shown().empty(); }, testsupport::patience));
    EXPECT_EQ(files->shown(), std::vector<std::string>{uri});
    EXPECT_EQ(reportFaults(), std::vector<std::string>{});

    // A second report in the same minute replaces the first.
    {
        std::ofstream old(file, std::ios::trunc);
        old << "old";
    }
    pickCollect();
    const std::string second = messages(*app, "system").back();
    if (second == "support report written to " + file.string()) {
        EXPECT_EQ(reports(desktop), written);
        EXPECT_NE(readRunningFile(file), "old");
    } else {  // the minute turned between the two
        EXPECT_EQ(reports(desktop).size(), 2u) << second;
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return files->shown().size() == 2; }, testsupport::patience));
}

TEST_F(SupportReportRunning, WithoutADesktopFolderTheReportGoesHomeAndItsFolderToXdgOpen) {
    // user-dirs.dirs names a desktop folder that is not there.
    nameDesktop("$HOME/Desktop");
    ASSERT_NO_FATAL_FAILURE(startBus());  // no file manager on it
    const fs::path bin = home.path() / "bin";
    const fs::path opened = home.path() / "opened";
    fs::create_directories(bin);
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << opened.string() << "'\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    setEnv("PATH", bin.string() + ":" + std::getenv("PATH"));

    launch();
    pickCollect();
    const auto written = reports(home.path());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(messages(*app, "system").back(), "support report written to " + (home.path() / written[0]).string());
    ASSERT_TRUE(testsupport::waitUntil([&] { return fs::exists(opened) || !reportFaults().empty(); }, testsupport::patience));
    ASSERT_EQ(reportFaults(), std::vector<std::string>{});
    const std::string folderUrl =
        QUrl::fromLocalFile(QString::fromStdString(home.path().string())).toString().toStdString();
    // The folder's address, its one argument (the path alone would do as well).
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const std::string got = readRunningFile(opened);
            return got == folderUrl + "\n" || got == home.path().string() + "\n";
        },
        testsupport::patience))
        << readRunningFile(opened);
}

TEST_F(SupportReportRunning, AFolderThatRefusesTheFileGetsOneFaultRowAndNothingElse) {
    testsupport::TempDir mountPoint;
    testsupport::HeldTmpfs readOnly(mountPoint.path(), 64 * 1024, true);
    ASSERT_EQ(readOnly.error(), "");
    nameDesktop(readOnly.path().string());
    setEnv("DBUS_SESSION_BUS_ADDRESS", std::nullopt);

    launch();
    const auto before = app->rows.size();
    pickCollect();
    EXPECT_TRUE(folderNames(readOnly.path()).empty());  // no report, no temporary
    std::vector<MonRow> added(app->rows.begin() + static_cast<std::ptrdiff_t>(before), app->rows.end());
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].source, "\u2014");
    EXPECT_EQ(added[0].proto, "FAULT");
    const std::string start = "could not write the support report to " + readOnly.path().string() + "/Parlane support ";
    EXPECT_EQ(added[0].message.rfind(start, 0), 0u) << added[0].message;
    EXPECT_NE(added[0].message.find(".txt \u2014 "), std::string::npos) << added[0].message;
    EXPECT_NE(added[0].message.find("Read-only file system"), std::string::npos) << added[0].message;
}

TEST_F(SupportReportRunning, AFullDiskLeavesNoTemporaryBehind) {
    testsupport::TempDir mountPoint;
    testsupport::HeldTmpfs disk(mountPoint.path(), 64 * 1024);
    ASSERT_EQ(disk.error(), "");
    {
        std::ofstream fill(disk.path() / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        for (int i = 0; i < 64 && fill; ++i) fill << block;
    }
    nameDesktop(disk.path().string());
    setEnv("DBUS_SESSION_BUS_ADDRESS", std::nullopt);

    launch();
    pickCollect();
    EXPECT_EQ(folderNames(disk.path()), std::vector<std::string>{"filler"});
    const auto faults = reportFaults();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults.back().rfind("could not write the support report to " + disk.path().string(), 0), 0u)
        << faults.back();
    EXPECT_NE(faults.back().find("No space left on device"), std::string::npos) << faults.back();
}
