// The network page's rows on the real display tick, through the real
// start-up and window, in a network namespace of the test's own: eth0 here
// (10.77.0.1), its veth peer desk0 (10.77.0.2) in the lighting network's
// namespace, where liblo's oscsend, tests/peers/sacn_sender.py and a
// hand-built ArtDmx datagram send to us. What each sends lights its dot and
// its part of eth0's label; a cue's DMX on an alias pinned to eth0 lights the
// TX dot and the DMX-out count; OSC to a destination without an interface
// is summed on the default-route line; eth0 switched off darkens every dot.
#include "shell/ShellTestSupport.h"
#include "support/LibloTools.h"
#include "support/NetnsProcess.h"
#include "support/NetnsThread.h"
#include "support/SacnDesk.h"

#include "ui/plate/ElidingLabel.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateCheck.h"

#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

struct NetworkActivityEndToEnd : shelltest::Home {
    NetnsHere ns;     // before the application object: its sockets live in here
    NetnsThread lan;  // the lighting network's side of the veth pair
    std::unique_ptr<testsupport::SacnDesk> desk;
    std::unique_ptr<AppDelegate> app;

    void SetUp() override {
        REQUIRE_NETNS(ns);
        REQUIRE_NETNS(lan);
        ASSERT_EQ(testsupport::shell("ip link add eth0 type veth peer name desk0 netns " + std::to_string(lan.tid()) +
                                     " && ip addr add 10.77.0.1/24 brd + dev eth0 && ip link set eth0 up"),
                  "");
        ASSERT_TRUE(lan.sh("ip addr add 10.77.0.2/24 brd + dev desk0 && ip link set desk0 up"));
    }
    void TearDown() override {
        app.reset();
        // The desk's process lives in the lighting network's namespace.
        lan.run([&] { desk.reset(); });
    }

    QLabel* label(const std::string& iface) const {
        const auto it = app->ifaceActivity.find(iface);
        return it == app->ifaceActivity.end() ? nullptr : it->second.data();
    }
    std::string text(const std::string& iface) const {
        auto* l = label(iface);
        return l ? l->text().toStdString() : std::string("(no label)");
    }
    const SettingsPage::IfaceRowChecks* row(const std::string& iface) const {
        for (const auto& r : app->ifaceChecks)
            if (r.name == iface) return &r;
        return nullptr;
    }
    // The label of eth0 comes to hold the part, on the display tick.
    bool says(const std::string& part) const {
        return testsupport::waitUntil([&] { return text("eth0").find(part) != std::string::npos; }, testsupport::patience);
    }
    bool lacks(const std::string& part) const { return text("eth0").find(part) == std::string::npos; }
    bool sentFromLan(const std::string& command) { return netnsOutput(lan, command).has_value(); }
};

// An ArtDmx datagram of universe 1 with two slots, built here byte for byte.
const char* const kArtDmxToEth0 =
    "python3 -c \"import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); "
    "s.sendto(b'Art-Net\\x00' + bytes([0x00, 0x50, 0, 14, 1, 0, 1, 0, 0, 2, 200, 100]), ('10.77.0.1', 6454))\"";

}  // namespace

TEST_F(NetworkActivityEndToEnd, WhatTheWireCarriesLightsTheRowsOnTheDisplayTick) {
    const int oscIn = testsupport::freeUdpPort();
    const int farPort = testsupport::freeUdpPort();
    ParlaneDocument d;
    d.settings.oscInEnabled = true;
    d.settings.oscInPort = static_cast<std::uint16_t>(oscIn);
    d.settings.oscInTCP = false;
    d.settings.debounceMs = 0;
    d.settings.dmxAliases = {DMXAlias{.name = "wash", .net = "sacn", .universe = 2}};
    d.settings.oscDestinations = {
        OSCDestination{.name = "Far", .host = "10.77.0.2", .port = static_cast<std::uint16_t>(farPort)}};
    CueEntry wash;
    wash.name = "Wash up";
    wash.trigger = trigger::OscAddress{"/wash"};
    wash.actions = {action::DmxSet{.slot = "wash", .channel = 1, .value = 200}};
    CueEntry far;
    far.name = "Far go";
    far.trigger = trigger::OscAddress{"/far"};
    far.actions = {action::OscSend{.dest = "Far", .address = "/go", .args = {}}};
    d.entries = {wash, far};
    MachineConfig m;
    m.ifaceRules = {IfaceRule{.name = "eth0", .txOsc = true, .txArtnet = true, .txSacn = true}};
    m.slotInterfaces = {{"wash", "eth0"}};
    saveMachine(m);
    lastDocument(d);

    app = makeApp();
    app->applicationDidFinishLaunching();
    ASSERT_TRUE(app->window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    // Any sub-tab of Settings will do: the rows are refreshed all the same.
    app->showSettings("listen");
    ASSERT_TRUE(row("eth0")) << "eth0 has its row";
    ASSERT_TRUE(label("eth0"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->oscInUDP.contains("eth0"); }, testsupport::patience));

    // The beacon's line follows its first pass, which the tests keep on the
    // loopback; the default route has carried nothing yet.
    ASSERT_TRUE(app->beaconWireLabel);
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return app->beaconWireLabel->text().toStdString() ==
               "Watchkeep beacon: this computer only \u2014 no other machine can hear it \u00B7 choose the wire on "
               "SHOW";
    })) << app->beaconWireLabel->text().toStdString();
    ASSERT_TRUE(says("\u00BB \u2014 nothing heard    \u2191 DMX out: 0")) << text("eth0");
    ASSERT_TRUE(app->defaultTxLabel);
    EXPECT_EQ(app->defaultTxLabel->text().toStdString(), "sent via the default route: nothing");

    const auto* eth0 = row("eth0");
    // Universe discovery alone: announced, the sACN dot stays quiet.
    lan.run([&] { desk = std::make_unique<testsupport::SacnDesk>(1, "Booth desk"); });
    ASSERT_TRUE(desk->started());
    ASSERT_TRUE(desk->say("unicast 10.77.0.1"));
    ASSERT_TRUE(desk->say("discover"));
    ASSERT_TRUE(says("\u25CC SACN u1 (announced)")) << text("eth0");
    EXPECT_EQ(eth0->rx[2]->activity(), WireActivity::quiet);
    EXPECT_TRUE(lacks("\u25C9 SACN"));

    // Levels: the sACN dot lights and the part says so, the announcement
    // no longer.
    ASSERT_TRUE(desk->say("level 1 255"));
    ASSERT_TRUE(desk->say("start"));
    ASSERT_TRUE(says("\u25C9 SACN u1")) << text("eth0");
    EXPECT_EQ(eth0->rx[2]->activity(), WireActivity::live);
    EXPECT_TRUE(lacks("(announced)")) << text("eth0");

    // OSC from the desk's side, and its count.
    ASSERT_TRUE(sentFromLan("oscsend osc.udp://10.77.0.1:" + std::to_string(oscIn) + " /booth/hello"));
    ASSERT_TRUE(says("\u25C9 OSC 1")) << text("eth0");
    EXPECT_EQ(eth0->rx[0]->activity(), WireActivity::live);

    // An ArtDmx datagram of universe 1.
    ASSERT_TRUE(sentFromLan(kArtDmxToEth0));
    ASSERT_TRUE(says("\u25C9 ART-NET u1")) << text("eth0");
    EXPECT_EQ(eth0->rx[1]->activity(), WireActivity::live);

    // A cue's DMX on the alias pinned to eth0: the TX sACN dot lights and the
    // label counts the level packets, in the warning colour.
    app->setEnabled(true);
    app->runMatches(app->matchesFor(inevent::Osc{"/wash"}).first);
    ASSERT_TRUE(testsupport::waitUntil([&] { return eth0->tx[2]->activity() == WireActivity::live; }, testsupport::patience));
    ASSERT_TRUE(says("    \u2191 DMX out: ")) << text("eth0");
    ASSERT_TRUE(testsupport::waitUntil([&] { return lacks("\u2191 DMX out: 0"); }, testsupport::patience)) << text("eth0");
    EXPECT_EQ(label("eth0")->palette().color(QPalette::WindowText), Plate::warn());
    EXPECT_EQ(eth0->tx[0]->activity(), WireActivity::quiet) << "no OSC went out of eth0";

    // Twelve OSC messages to a destination pinned to no interface.
    for (int i = 0; i < 12; ++i) app->runMatches(app->matchesFor(inevent::Osc{"/far"}).first);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return app->defaultTxLabel->text().toStdString() == "sent via the default route: 12 OSC"; }, 10s))
        << app->defaultTxLabel->text().toStdString();

    // eth0 switched off by its master chip: every dot of its row goes off
    // while the desk still sends.
    QTest::mouseClick(eth0->on, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return eth0->on->state() == Qt::Unchecked; }));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            for (std::size_t i = 0; i < 3; ++i)
                if (eth0->rx[i]->activity() != WireActivity::off || eth0->tx[i]->activity() != WireActivity::off)
                    return false;
            return true;
        },
        testsupport::patience));
}
