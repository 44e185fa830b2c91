// Connection names from NetworkManager over D-Bus, against a fake
// NetworkManager on a private bus, and the 10-second trust in a good read.
#include "FakeNetworkManager.h"
#include "net/NetIfaces.h"
#include "net/NetworkManagerNames.h"
#include "net/ServiceNameCache.h"
#include "support/TestSupport.h"

#include <QDBusObjectPath>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace std::chrono_literals;

namespace {

const QString root = QStringLiteral("/org/freedesktop/NetworkManager");

QVariant paths(std::initializer_list<const char*> list) {
    QList<QDBusObjectPath> out;
    for (const char* p : list) out.push_back(QDBusObjectPath(root + QString::fromLatin1(p)));
    return QVariant::fromValue(out);
}

class ServiceNames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            << "dbus-daemon is not installed (scripts/deps.sh installs it)";
        // The code under test asks the system bus: this test's bus stands in.
        bus = std::make_unique<PrivateBus>(systemBusFolder());
        ASSERT_TRUE(bus->ok());
        // Names an earlier test read are trusted for 10 s: this bus is another system.
        NetIfaces::forgetServiceNames();
    }
    void TearDown() override { NetIfaces::forgetServiceNames(); }

    std::unique_ptr<PrivateBus> bus;
};

} // namespace

TEST_F(ServiceNames, ActiveConnectionNamesPerInterface) {
    FakeNetworkManager::Table t;
    t[{root, "ActiveConnections"}] = paths({"/ActiveConnection/1", "/ActiveConnection/2", "/ActiveConnection/3",
                                            "/ActiveConnection/4", "/ActiveConnection/5", "/ActiveConnection/6"});
    t[{root + "/ActiveConnection/1", "Id"}] = QStringLiteral("Dante Primary");
    t[{root + "/ActiveConnection/1", "Devices"}] = paths({"/Devices/2"});
    t[{root + "/ActiveConnection/2", "Id"}] = QStringLiteral("Backstage loop");
    t[{root + "/ActiveConnection/2", "Devices"}] = paths({"/Devices/1"});
    t[{root + "/ActiveConnection/3", "Id"}] = QStringLiteral("Office");
    t[{root + "/ActiveConnection/3", "Devices"}] = paths({"/Devices/3"});
    // 4 went away between the calls.
    t[{root + "/ActiveConnection/5", "Id"}] = QStringLiteral("eth7");  // named after its interface
    t[{root + "/ActiveConnection/5", "Devices"}] = paths({"/Devices/5"});
    t[{root + "/ActiveConnection/6", "Id"}] = QStringLiteral("Dante Secondary");  // later, same interface
    t[{root + "/ActiveConnection/6", "Devices"}] = paths({"/Devices/2"});
    t[{root + "/Devices/1", "IpInterface"}] = QStringLiteral("lo");
    t[{root + "/Devices/2", "IpInterface"}] = QStringLiteral("eth1");
    t[{root + "/Devices/3", "IpInterface"}] = QString();
    t[{root + "/Devices/3", "Interface"}] = QStringLiteral("wlan0");
    t[{root + "/Devices/5", "IpInterface"}] = QStringLiteral("eth7");
    FakeNetworkManager nm(bus->address(), t);
    ASSERT_TRUE(nm.ok());

    const NetIfaces::NameMap want{{"eth1", "Dante Secondary"}, {"lo", "Backstage loop"}, {"wlan0", "Office"}};
    EXPECT_EQ(networkManagerConnectionNames(), want);
    EXPECT_EQ(NetIfaces::serviceNames(), want);

    // The list shows the operator's name for the interface.
    const auto all = NetIfaces::all();
    auto lo = std::find_if(all.begin(), all.end(), [](const NetInterface& i) { return i.name == "lo"; });
    ASSERT_NE(lo, all.end());
    EXPECT_EQ(lo->display, "Backstage loop");
}

TEST_F(ServiceNames, NoNetworkManagerOnTheBus) {
    EXPECT_EQ(networkManagerConnectionNames(), NetIfaces::NameMap{});
    EXPECT_TRUE(NetIfaces::serviceNames().empty());
}

TEST_F(ServiceNames, ANetworkManagerThatDoesNotAnswerIsGivenUp) {
    FakeNetworkManager nm(bus->address(), {}, /*silent=*/true);
    ASSERT_TRUE(nm.ok());
    EXPECT_EQ(networkManagerConnectionNames(100ms, 300ms), std::nullopt);
}

TEST(ServiceNamesWithoutBus, NoSystemBusGivesNoNames) {
    // No daemon runs on this process's system bus outside the tests above.
    NetIfaces::forgetServiceNames();
    EXPECT_EQ(networkManagerConnectionNames(), std::nullopt);
    EXPECT_TRUE(NetIfaces::serviceNames().empty());
}

TEST(ServiceNameCache, TrustsAGoodReadFor10SecondsAndNeverAFailure) {
    const platform::MonoTime t0 = platform::MonoTime{} + 1000s;
    int reads = 0;
    std::optional<NetIfaces::NameMap> system = NetIfaces::NameMap{{"eth0", "Dante"}};
    auto fetch = [&] {
        ++reads;
        return system;
    };
    ServiceNameCache cache;
    EXPECT_EQ(cache.get(t0, fetch), (NetIfaces::NameMap{{"eth0", "Dante"}}));
    system = NetIfaces::NameMap{{"eth0", "House"}};
    EXPECT_EQ(cache.get(t0 + 5s, fetch), (NetIfaces::NameMap{{"eth0", "Dante"}}));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(cache.get(t0 + 11s, fetch), (NetIfaces::NameMap{{"eth0", "House"}}));
    EXPECT_EQ(reads, 2);

    ServiceNameCache failing;
    system = std::nullopt;
    EXPECT_TRUE(failing.get(t0, fetch).empty());
    system = NetIfaces::NameMap{{"eth0", "Dante"}};
    EXPECT_EQ(failing.get(t0 + 1s, fetch), (NetIfaces::NameMap{{"eth0", "Dante"}}));
    EXPECT_EQ(reads, 4);
}

// The bare list, which the DMX queues read, never asks the bus: a slow
// NetworkManager cannot hold up what is received or sent.
TEST_F(ServiceNames, TheBareListAsksNothingOverTheBus) {
    FakeNetworkManager::Table t;
    t[{root, "ActiveConnections"}] = paths({"/ActiveConnection/1"});
    t[{root + "/ActiveConnection/1", "Id"}] = QStringLiteral("Backstage loop");
    t[{root + "/ActiveConnection/1", "Devices"}] = paths({"/Devices/1"});
    t[{root + "/Devices/1", "IpInterface"}] = QStringLiteral("lo");
    FakeNetworkManager nm(bus->address(), t);
    ASSERT_TRUE(nm.ok());

    const auto bare = NetIfaces::bare();
    EXPECT_EQ(nm.calls(), 0);
    auto lo = std::find_if(bare.begin(), bare.end(), [](const NetInterface& i) { return i.name == "lo"; });
    ASSERT_NE(lo, bare.end());
    EXPECT_EQ(lo->display, "Loopback");
    EXPECT_EQ(lo->ip, "127.0.0.1");

    // The named list asks, and shows the operator's name.
    const auto all = NetIfaces::all();
    EXPECT_GT(nm.calls(), 0);
    lo = std::find_if(all.begin(), all.end(), [](const NetInterface& i) { return i.name == "lo"; });
    ASSERT_NE(lo, all.end());
    EXPECT_EQ(lo->display, "Backstage loop");
}
