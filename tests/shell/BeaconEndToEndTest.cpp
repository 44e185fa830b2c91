// The application's health beacon through the real start-up, in a network
// namespace of the test's own: eth0 here (10.78.0.1), its veth peer desk0
// (10.78.0.2) in the companion's namespace, where a listener joins the
// beacon's group. What the gate does is multicast at once; the operator's
// beacon row and label follow every change of where the messages go.
#include "beacon/HealthDecode.h"
#include "dmx/UdpListener.h"
#include "shell/ShellTestSupport.h"
#include "support/NetnsThread.h"

#include "ui/plate/ElidingLabel.h"

#include <QMainWindow>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

struct BeaconEndToEnd : shelltest::Home {
    NetnsHere ns;     // before the application object: its sockets live in here
    NetnsThread lan;  // the companion's side of the veth pair
    std::unique_ptr<UdpListener> companion;
    std::unique_ptr<AppDelegate> app;
    HealthBeacon::InterfaceReader testsReader = HealthBeacon::defaultInterfaceReader();

    void SetUp() override {
        REQUIRE_NETNS(ns);
        REQUIRE_NETNS(lan);
        ASSERT_EQ(testsupport::shell("ip link add eth0 type veth peer name desk0 netns " + std::to_string(lan.tid()) +
                                     " && ip addr add 10.78.0.1/24 brd + dev eth0 && ip link set eth0 up"),
                  "");
        ASSERT_TRUE(lan.sh("ip addr add 10.78.0.2/24 brd + dev desk0 && ip link set desk0 up"));
        lan.run([&] {
            companion = std::make_unique<UdpListener>(HealthBeacon::defaultPort);
            companion->join(HealthBeacon::group, "desk0");
        });
        ASSERT_GE(companion->fd, 0);
        // Inside this namespace the beacon may read the real interface list.
        HealthBeacon::setDefaultInterfaceReader(HealthBeacon::systemInterfaces);
    }
    void TearDown() override {
        app.reset();
        HealthBeacon::setDefaultInterfaceReader(testsReader);
        lan.run([&] { companion.reset(); });
    }

    // The next health message the companion hears with the status, skipping
    // the timer's others.
    std::optional<beacontest::Health> heardWith(const std::string& status) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents();
            const auto d = companion->next(50ms);
            if (!d) continue;
            auto h = beacontest::decodeHealth(d->bytes);
            if (h && h->status == status) return h;
        }
        return std::nullopt;
    }
    // A beacon row with the message comes, after the rows seen so far.
    std::size_t rowsSeen = 0;
    bool rowSays(const std::string& message) {
        return testsupport::waitUntil(
            [&] {
                for (std::size_t i = rowsSeen; i < app->rows.size(); ++i)
                    if (app->rows[i].source == "beacon" && app->rows[i].message == message) {
                        rowsSeen = i + 1;
                        return true;
                    }
                return false;
            },
            testsupport::patience);
    }
    std::string beaconRows() const {
        std::string out;
        for (const auto& r : app->rows)
            if (r.source == "beacon") out += r.message + "\n";
        return out;
    }
    std::string label() const {
        return app->beaconWireLabel ? app->beaconWireLabel->text().toStdString() : std::string("(no label)");
    }
};

}  // namespace

TEST_F(BeaconEndToEnd, TheGateGoesOutAtOnceAndTheOperatorSeesWhereTheBeaconGoes) {
    ParlaneDocument d;
    d.settings.startEnabled = true;
    saveLoopbackMachine();
    app = launchWith(d);
    ASSERT_TRUE(app->window);
    app->showSettings("network");

    // Started ENABLED: told at once, on eth0 and the loopback.
    auto h = heardWith("ENABLED");
    ASSERT_TRUE(h) << "the companion heard no ENABLED message";
    EXPECT_EQ(h->on, 1);
    EXPECT_EQ(h->doc, "Show.parlane");
    EXPECT_EQ(h->host, app->beacon.hostName());
    ASSERT_TRUE(rowSays("Watchkeep beacon: sent via eth0")) << beaconRows();
    EXPECT_EQ(app->beacon.wires(), (std::set<std::string>{"eth0", "lo"}));
    EXPECT_TRUE(testsupport::waitUntil([&] { return label().find("Watchkeep beacon: sent via eth0") == 0; }))
        << label();

    // The operator disables the show: a pass at once, and its message says so.
    const int pokes = app->beacon.pokes();
    app->setEnabled(false);
    h = heardWith("DISABLED");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->on, 0);
    EXPECT_EQ(app->beacon.pokes(), pokes + 1);

    // Limited to an interface this computer lacks: the loopback only.
    app->doc.settings.beaconInterfaces = "eth9";
    app->applySettings();
    ASSERT_TRUE(rowSays("Watchkeep beacon: this computer only \u2014 no other machine can hear it")) << beaconRows();
    EXPECT_EQ(app->beacon.wires(), std::set<std::string>{"lo"});

    // Switched off: the set empties with the next pass something else
    // causes, here the gate.
    app->doc.settings.beaconEnabled = false;
    app->applySettings();
    EXPECT_EQ(app->beacon.wires(), std::set<std::string>{"lo"});
    app->setEnabled(true);
    ASSERT_TRUE(rowSays("Watchkeep beacon: off")) << beaconRows();
    EXPECT_TRUE(app->beacon.wires().empty());
    EXPECT_TRUE(testsupport::waitUntil([&] { return label() == "Watchkeep beacon: off"; })) << label();
}
