/*
 * Checks the app's two repeating ticks: supervision, which looks at interfaces, network names and
 * device clients, and display, which flushes held-back log rows. Pure rules come first, as tables.
 * The app tests then launch with default intervals and call supervisionTick() by hand, or launch
 * with intervals of some milliseconds and wait; launchTicks counts the supervision ticks. A tick
 * compares tickIfaces with the machine's real interface list, so a test writes an invented past
 * there and the real list then looks like the change.
 */
#include "shell/ShellTestSupport.h"

#include "devices/show/EosClient.h"
#include "devices/show/GalaxyClient.h"
#include "devices/show/HeloClient.h"
#include "devices/show/ModbusClient.h"
#include "devices/video/CameraClient.h"
#include "devices/video/HyperDeckClient.h"
#include "devices/video/PTZClient.h"
#include "devices/video/VideohubClient.h"
#include "net/NetIfaces.h"
#include "net/ZeroTierNames.h"
#include "shell/HouseSheet.h"
#include "shell/Supervision.h"
#include "support/FakeZeroTier.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

using namespace std::chrono_literals;

namespace {
struct Ticks : shelltest::Home {
    // The intervals go in before start-up, which sets the ticks going. EXPECT is used because
    // ASSERT can only stand in a function that returns void.
    std::unique_ptr<AppDelegate> launched(AppDelegate::TickIntervals intervals = {}) {
        auto app = makeApp();
        app->tickIntervals = intervals;
        app->applicationDidFinishLaunching();
        EXPECT_TRUE(app->launched);
        return app;
    }
};

NetInterface iface(const std::string& name, const std::string& ip) { return {name, name, ip, "255.0.0.0"}; }
}  // namespace

TEST(Supervision, InterfaceChangeRows) {
    using Supervision::setsOf;
    auto lo = iface("lo", "127.0.0.1");
    // No row means that no change at all may be reported. setChanged tells whether names came or
    // went, so a new address under an old name leaves it false.
    struct Case {
        std::vector<NetInterface> before, after;
        std::optional<std::string> row;
        bool setChanged;
    };
    // The third case gives wg0 before eth1 and expects eth1 first: the row sorts the names instead
    // of keeping the order of the list.
    const std::vector<Case> cases = {
        {{lo}, {lo}, std::nullopt, false},
        {{lo, iface("eth0", "10.0.0.5")},
         {lo, iface("eth0", "10.0.0.9")},
         "interface address changed: eth0@10.0.0.9 — sockets rebound; press Refresh interfaces to redraw the rows",
         false},
        {{lo},
         {lo, iface("wg0", "10.8.0.2"), iface("eth1", "192.168.1.4")},
         "interface set changed · appeared: eth1, wg0",
         true},
        {{lo, iface("eth1", "192.168.1.4")},
         {lo, iface("zt0", "10.147.17.3")},
         "interface set changed · appeared: zt0 · departed: eth1",
         true},
        {{lo, iface("eth1", "192.168.1.4")}, {lo}, "interface set changed · departed: eth1", true},
    };
    for (const auto& c : cases) {
        auto change = Supervision::ifaceChange(setsOf(c.before), setsOf(c.after));
        ASSERT_EQ(change.has_value(), c.row.has_value());
        if (!change) continue;
        EXPECT_EQ(change->message, *c.row);
        EXPECT_EQ(change->setChanged, c.setChanged);
    }
}

TEST(Supervision, ZeroTierRetriesAndBrowsing) {
    // Names become known between the sixth and the ninth tick.
    std::vector<int> asked;
    // A question falls due on each third tick while no name is known. Ticks 3 and 6 come before
    // tick 8, when names are known, so 9 asks no more.
    for (int tick = 1; tick <= 40; ++tick)
        if (Supervision::zeroTierRetryDue(tick, tick >= 8)) asked.push_back(tick);
    EXPECT_EQ(asked, (std::vector<int>{3, 6}));
    asked.clear();
    // With no name ever found, asking ends at tick 30, after ten tries, though the loop goes on to
    // 40.
    for (int tick = 1; tick <= 40; ++tick)
        if (Supervision::zeroTierRetryDue(tick, false)) asked.push_back(tick);
    EXPECT_EQ(asked, (std::vector<int>{3, 6, 9, 12, 15, 18, 21, 24, 27, 30}));

    // Each false case below differs from this one in a single argument, so each of the three
    // conditions is shown to be needed.
    EXPECT_TRUE(Supervision::shouldBrowse(2, true, true));
    EXPECT_FALSE(Supervision::shouldBrowse(2, true, false));  // window hidden in the menu bar
    EXPECT_FALSE(Supervision::shouldBrowse(2, false, true));
    EXPECT_FALSE(Supervision::shouldBrowse(0, true, true));
}

TEST_F(Ticks, SupervisionRowsInterfaceChangesAndRebuildsOnlyWhenTheWindowIsFree) {
    auto app = launched();
    auto now = NetIfaces::all();
    ASSERT_FALSE(now.empty());  // lo at least
    auto rows = [&] { return shellMessages(*app, "system"); };
    auto before = rows().size();

    // Nothing changed: no row, no rebuild.
    QMainWindow* first = app->window;
    app->supervisionTick();
    EXPECT_EQ(rows().size(), before);
    EXPECT_EQ(app->launchTicks, 1);

    // Only an address moved: the new key alone, no rebuild. An edit that
    // read the interface list in between does not hide the change.
    auto moved = now;
    moved[0].ip = "10.250.250.250";
    app->tickIfaces = moved;
    app->persist();
    app->supervisionTick();
    ASSERT_EQ(rows().size(), before + 1);
    EXPECT_EQ(rows().back(), "interface address changed: " + now[0].name + "@" + now[0].ip +
                                 " — sockets rebound; press Refresh interfaces to redraw the rows");
    EXPECT_EQ(app->window, first);

    // An interface went while a field is being typed in: the row at once,
    // the rebuild once the typing is over.
    auto* field = new QLineEdit(app->window->centralWidget());
    field->show();
    app->window->activateWindow();
    field->setFocus();
    // Without the focus here the field would not count as being typed in, and the checks below
    // would show nothing.
    ASSERT_EQ(app->window->focusWidget(), field);
    auto gone = now;
    gone.push_back(iface("zz9", "10.9.9.9"));
    app->tickIfaces = gone;
    app->supervisionTick();
    EXPECT_EQ(rows().back(), "interface set changed · departed: zz9");
    EXPECT_TRUE(app->hardwareChangePending);
    EXPECT_EQ(app->window, first);
    // The tick before has already taken in the real list, so nothing is new here; the rebuild
    // still waits because the field has the focus.
    app->supervisionTick();
    EXPECT_EQ(app->window, first);
    // A read-only field keeps the focus but takes no typing, so it no longer holds the rebuild
    // back.
    field->setReadOnly(true);
    app->supervisionTick();
    app->finishRebuildNow();
    EXPECT_FALSE(app->hardwareChangePending);
    ASSERT_TRUE(app->window);
    EXPECT_NE(app->window, first);
    EXPECT_TRUE(app->window->isVisible());
    // One quiet tick, one for the address and three around the field make five.
    EXPECT_EQ(app->launchTicks, 5);

    // A sheet on the window holds the rebuild back the same way.
    QMainWindow* second = app->window;
    app->houseSheet("document problem", "a message", std::nullopt, std::nullopt, {});
    auto sheets = app->window->findChildren<HouseSheet*>();
    ASSERT_EQ(sheets.size(), 1);
    // QPointer turns null when the sheet is deleted, so the wait below may look at it whether the
    // sheet is hidden or gone.
    QPointer<HouseSheet> sheet = sheets[0];
    // The earlier ticks replaced the list with the real one, so zz9 has to be put back to depart a
    // second time.
    app->tickIfaces = gone;
    app->supervisionTick();
    EXPECT_TRUE(app->hardwareChangePending);
    EXPECT_EQ(app->window, second);
    sheet->findChild<QPushButton*>()->click();  // "OK"
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sheet || !sheet->isVisible(); }));
    app->supervisionTick();
    app->finishRebuildNow();
    EXPECT_FALSE(app->hardwareChangePending);
    EXPECT_NE(app->window, second);
}

TEST_F(Ticks, AZeroTierNameThatArrivesChangesOnlyADisplayName) {
    const std::string token = "s3cr3tt0k3nfortheservice";
    testsupport::TempDir dir;
    testsupport::FakeZeroTier service(dir.path(), token, "[]");
    ASSERT_TRUE(service.ok());
    // Set before launch, because start-up already asks for names. The source is shared by the
    // whole process, so Restore takes it away again even when an ASSERT leaves the test early.
    // Locals end in reverse order: the app goes first, then the source, then the service.
    NetIfaces::useZeroTierNames(ZeroTierNames::create(ZeroTierFiles::Paths{service.portFile(), {service.tokenFile()}}));
    struct Restore {
        ~Restore() { NetIfaces::useZeroTierNames(nullptr); }
    } restore;

    // Start-up asks; the service names nothing yet.
    auto app = launched();
    bool asked = false;
    NetIfaces::refreshZeroTierNames([&asked] { asked = true; });  // after the question under way
    ASSERT_TRUE(testsupport::waitUntil([&] { return asked; }));
    ASSERT_FALSE(service.requests().empty());
    app->supervisionTick();
    EXPECT_FALSE(app->zeroTierNamesKnown());
    auto lo = [&] {
        auto i = std::find_if(app->knownIfaces.begin(), app->knownIfaces.end(),
                              [](const NetInterface& n) { return n.name == "lo"; });
        return i == app->knownIfaces.end() ? std::string("(none)") : i->display;
    };
    EXPECT_EQ(lo(), "Loopback");

    // Asked again, as the tick does while nothing is known: now lo is named.
    service.setReply(R"([{"portDeviceName":"lo","name":"Stage network"}])");
    app->refreshZeroTierNames();
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->zeroTierNamesKnown(); }));

    // OSC input listening, so there are sockets that must stay as they are.
    IfaceRule loRule;
    loRule.name = "lo";
    app->machine.ifaceRules = {loRule};
    app->doc.settings.oscInEnabled = true;
    app->doc.settings.oscInTCP = false;
    app->doc.settings.oscInPort = static_cast<std::uint16_t>(testsupport::freeUdpPort());
    app->configureOSCIn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->oscInUDP.contains("lo"); }));

    const auto rowsBefore = app->rows.size();
    QMainWindow* window = app->window;
    std::map<std::string, int> oscSockets;
    // Each socket's descriptor is noted under its interface. A socket that is missing, added or
    // open under another number afterwards makes the maps differ.
    for (const auto& [name, socket] : app->oscInUDP) oscSockets[name] = socket->fd;
    app->supervisionTick();
    EXPECT_EQ(lo(), "Stage network");
    EXPECT_EQ(app->rows.size(), rowsBefore);
    EXPECT_FALSE(app->hardwareChangePending);
    EXPECT_EQ(app->window, window);
    std::map<std::string, int> oscAfter;
    for (const auto& [name, socket] : app->oscInUDP) oscAfter[name] = socket->fd;
    EXPECT_EQ(oscAfter, oscSockets);

    // The token is in no row and no log line.
    for (const auto& r : app->rows) EXPECT_EQ(r.message.find(token), std::string::npos) << r.message;
    for (const auto& line : logLines(*app)) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(Ticks, BothTicksRunByThemselvesWithShortIntervals) {
    auto app = launched({.supervision = 60ms, .display = 20ms});
    // A repeated message held back by the throttle is flushed by the display tick.
    auto now = platform::monoNow();
    auto row = [](const char* m) { return LogThrottle::row("desk", "OSC", m); };
    // The first row is allowed at once but, as decide() is called here directly, nothing adds it
    // to the log. The second has the same key and time and is held. So the only OSC row expected
    // is "/fader 2", from the display tick's flush.
    ASSERT_TRUE(app->logThrottle.decide("desk /fader", now, false, row("/fader 1")).show);
    ASSERT_FALSE(app->logThrottle.decide("desk /fader", now, false, row("/fader 2")).show);
    EXPECT_TRUE(testsupport::waitUntil([&] { return app->launchTicks >= 3 && !messages(*app, "OSC").empty(); }));
    EXPECT_EQ(messages(*app, "OSC"), (std::vector<std::string>{"/fader 2"}));
}

TEST_F(Ticks, NothingRunsBeforeStartUpOrInsideAModalLoop) {
    // Ticks scheduled, start-up not run: no window, no show, no tick.
    {
        auto early = makeApp();
        early->tickIntervals = {.supervision = 10ms, .display = 10ms};
        early->startTicks();
        // The condition is never true, so this just lets 150 ms go by, room for some fifteen ticks
        // of 10 ms.
        testsupport::waitUntil([] { return false; }, 150ms);
        EXPECT_EQ(early->launchTicks, 0);
    }

    auto app = launched({.supervision = 10ms, .display = 10ms});
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->launchTicks >= 2; }));

    // Any modal loop, ours or not: the ticks wait until it has ended.
    int atOpen = -1, atClose = -1;
    // exec() does not return until the box is closed, so the box is opened from a timer and the
    // test goes on to wait below.
    QTimer::singleShot(0, [&] {
        QMessageBox box(QMessageBox::Warning, "Parlane", "a question");
        // Fires inside the box's own loop. After 200 ms some twenty ticks would have been due; the
        // count is read before accept(), while that loop still runs.
        QTimer::singleShot(200, &box, [&] {
            atClose = app->launchTicks;
            box.accept();
        });
        atOpen = app->launchTicks;
        box.exec();
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return atClose >= 0; }));
    EXPECT_EQ(atOpen, atClose);
    EXPECT_TRUE(testsupport::waitUntil([&] { return app->launchTicks > atClose; }));

    // The same for the program's own alerts.
    shelltest::AlertSeen seen;
    shelltest::answerNextAlert("OK", &seen, 150);
    int before = app->launchTicks;
    app->runAlert("note", "", {"OK"}, false);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(app->launchTicks, before);
}

namespace {

// Device clients of every kind that note each supervise() in one list.
using Supervised = std::shared_ptr<std::vector<std::string>>;
// None of the supervise() overrides here calls its base class, so a tick leaves only a word in the
// shared list and does no device work.
struct TickHub : VideohubClient {
    TickHub(std::string n, Supervised s) : VideohubClient(std::move(n), Inert{}), seen(std::move(s)) {}
    void supervise() override { seen->push_back("videohub"); }
    Supervised seen;
};
// Serves the client classes that are built from just a name and a local address. In the
// initialiser list kind means the parameter, which the base needs before the member exists.
template <class Client>
struct TickClient : Client {
    TickClient(const char* kind, Supervised s)
        : Client(kind, testsupport::requireLocal("127.0.0.1")), kind(kind), seen(std::move(s)) {}
    void supervise() override { seen->push_back(kind); }
    std::string kind;
    Supervised seen;
};
struct TickEos : EosClient {
    explicit TickEos(Supervised s) : EosClient("E", testsupport::requireLocal("127.0.0.1"), Inert{}), seen(std::move(s)) {}
    void supervise() override { seen->push_back("eos"); }
    Supervised seen;
};
struct TickGalaxy : GalaxyClient {
    explicit TickGalaxy(Supervised s) : GalaxyClient(GalaxyDevice{.name = "G"}, Inert{}), seen(std::move(s)) {}
    void supervise() override { seen->push_back("galaxy"); }
    Supervised seen;
};
struct TickDeck : HyperDeckClient {
    explicit TickDeck(Supervised s) : HyperDeckClient("D", "127.0.0.1", Inert{}), seen(std::move(s)) {}
    void supervise() override { seen->push_back("hyperdeck"); }
    Supervised seen;
};
struct TickPTZ : PTZClient {
    explicit TickPTZ(Supervised s) : PTZClient("P", "127.0.0.1", Inert{}), seen(std::move(s)) {}
    void supervise() override { seen->push_back("ptz"); }
    Supervised seen;
};

} // namespace

TEST_F(Ticks, EveryDeviceClientIsSupervisedOncePerTickByKindInAFixedOrder) {
    auto app = launched();
    auto seen = std::make_shared<std::vector<std::string>>();
    // Filled in an order of their own: the tick's order is by kind.
    app->cameras = {{"C", std::make_shared<TickClient<CameraClient>>("camera", seen)}};
    app->gpioBoxes = {{"B", std::make_shared<TickClient<ModbusClient>>("gpio box", seen)}};
    app->helos = {{"H", std::make_shared<TickClient<HeloClient>>("helo", seen)}};
    app->eosConsoles = {{"E", std::make_shared<TickEos>(seen)}};
    app->ptzCameras = {{"P", std::make_shared<TickPTZ>(seen)}};
    app->galaxies = {{"G", std::make_shared<TickGalaxy>(seen)}};
    app->hyperdecks = {{"D", std::make_shared<TickDeck>(seen)}};
    // Two of one kind show that each client in a container is reached. Both write the same word,
    // so their order between themselves is not checked.
    app->videohubs = {{"V1", std::make_shared<TickHub>("V1", seen)}, {"V2", std::make_shared<TickHub>("V2", seen)}};

    const std::vector<std::string> once{"videohub", "videohub", "hyperdeck", "galaxy", "ptz", "helo", "eos", "gpio box",
                                        "camera"};
    app->supervisionTick();
    EXPECT_EQ(*seen, once);
    app->supervisionTick();
    auto twice = once;
    // Taken from once, not from twice itself, since inserting a vector's own range into it is not
    // allowed. The result is 18 entries, nine from each tick.
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(*seen, twice);
}
