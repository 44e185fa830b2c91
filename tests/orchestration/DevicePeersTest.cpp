// The reconcile's live clients against real peers on 127.0.0.1: the
// Videohub fake of tests/peers and a pymodbus server. What a client hears
// reaches the matcher through the callbacks the reconcile gave it.
#include "OrchestrationApp.h"

#include "support/TcpFake.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace orch;
using namespace std::chrono_literals;
using testsupport::TcpFake;
using testsupport::waitUntil;

namespace {

// The live client of every kind, in place of the fakes.
void peersUseLiveClients(OrchestrationApp& app) {
    const auto refusal = app.deviceFactories.virtualRefusal;
    app.deviceFactories = DeviceFactories::live();
    app.deviceFactories.virtualRefusal = refusal;
}

// Lets every client go and waits until none is left alive.
template <class Map>
void peersLetGo(Rig& rig, Map& map, const std::function<void()>& reconcile) {
    std::vector<std::weak_ptr<typename Map::mapped_type::element_type>> gone;
    for (const auto& [name, client] : map) gone.push_back(client);
    reconcile();
    rig.settle();
    EXPECT_TRUE(waitUntil([&] {
        for (const auto& g : gone)
            if (!g.expired()) return false;
        return true;
    }));
}

GPIOBoxDef peersBox(int port) {
    GPIOBoxDef box;
    box.name = "Box";
    box.host = "127.0.0.1:" + std::to_string(port);
    box.inputs = 8;
    return box;
}

}  // namespace

// A route the hub reports while the main thread is held up is matched at
// the time the client heard it, not when the main thread got to it.
TEST(DevicePeers, ARouteIsMatchedAtTheTimeTheHubReportedIt) {
    TcpFake hub({.script = "videohub_fake.py", .args = {"--inputs", "8", "--outputs", "8"}});
    ASSERT_TRUE(hub.ok()) << hub.error();
    Rig rig;
    auto& app = *rig.app;
    peersUseLiveClients(app);
    app.doc.settings.videohubs = std::vector{def<VideohubDef>("Hub", "127.0.0.1:" + std::to_string(hub.port()))};
    const auto routed = cue("Routed", trigger::VideohubRoute{3, 6, false, std::string("Hub")});
    app.router.entries = {routed};
    // A repeat window, so the router keeps the time it matched at.
    app.router.debounceDefaultMs = 100;
    app.reconcileVideohubs();
    ASSERT_EQ(app.videohubs.size(), 1u);
    auto client = app.videohubs.at("Hub");
    ASSERT_TRUE(waitUntil([&] { return client->state() == VideohubClient::State::connected; }));
    // The fake reports its connections on its own time.
    EXPECT_TRUE(hub.waitFor([&] { return hub.accepted() >= 1; }));
    EXPECT_EQ(hub.accepted(), 1);

    // Held up from here, on the main thread: 300 ms, and on a busy machine
    // until the client has heard the route.
    const auto blockStart = platform::monoNow();
    ASSERT_TRUE(hub.command("route 2 5"));
    bool heard = false;
    while ((!heard || platform::monoNow() - blockStart < 300ms) &&
           platform::monoNow() - blockStart < testsupport::patience) {
        if (!heard) {
            const auto routing = client->snapshot().routing;
            const auto it = routing.find(2);
            heard = it != routing.end() && it->second == 5;
        }
        std::this_thread::sleep_for(1ms);
    }
    const auto blockEnd = platform::monoNow();
    ASSERT_TRUE(heard);
    ASSERT_TRUE(waitUntil([&] { return app.timesFired(routed) == 1; }));
    const auto at =
        app.router.lastFired(routed.id.text() + "|fire|" + InEvent(inevent::VhRoute{3, 6, true, "Hub"}).signature());
    ASSERT_TRUE(at);
    // Stamped when the client heard it, not when the held main thread got
    // to it (at blockEnd or later).
    EXPECT_GE(*at, blockStart);
    EXPECT_LT(*at, blockEnd);

    app.doc.settings.videohubs = std::vector<VideohubDef>{};
    client.reset();
    peersLetGo(rig, app.videohubs, [&] { app.reconcileVideohubs(); });
}

// The box's first read primes the router and, the show ENABLED, applies its
// state once; an input closing later reaches the matcher counted from 1.
TEST(DevicePeers, AGPIOBoxPrimesAppliesOnceAndReportsInputsFromOne) {
    TcpFake server({.script = "modbus_server.py", .args = {"--control", "--inputs", "10000000"}});
    ASSERT_TRUE(server.ok()) << "pymodbus server did not start (python3-pymodbus): " << server.error();
    Rig rig;
    auto& app = *rig.app;
    peersUseLiveClients(app);
    const auto door = cue("Door", trigger::GpioInput{1, std::nullopt, "Box"});
    const auto fourth = cue("Fourth", trigger::GpioInput{4, std::nullopt, "Box"});
    const auto third = cue("Third", trigger::GpioInput{3, std::nullopt, "Box"});
    app.router.entries = {door, fourth, third};
    app.setEnabled(true);
    app.rows.clear();
    app.doc.settings.gpioBoxes = std::vector{peersBox(server.port())};
    app.reconcileGPIO();
    ASSERT_TRUE(waitUntil([&] { return app.appliedStateBoxes.contains("Box"); }));
    const std::string applied = "applied current GPIO state (first read of Box): ";
    const auto applies = [&] {
        int n = 0;
        for (const auto& r : app.rows) n += std::get<2>(r).rfind(applied, 0) == 0 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(applies(), 1);
    EXPECT_TRUE(std::find(app.rows.begin(), app.rows.end(),
                          Row{"\u2014", "system", applied + "Door \u25B6 WHEN MET"}) != app.rows.end());
    EXPECT_EQ(app.timesFired(door), 1);

    ASSERT_TRUE(server.command("input 3 1"));
    ASSERT_TRUE(waitUntil([&] { return app.timesFired(fourth) == 1; }));
    EXPECT_EQ(app.timesFired(third), 0);
    EXPECT_TRUE(std::find(app.rows.begin(), app.rows.end(), Row{"Box", "GPIO", "in 4 closed"}) != app.rows.end());
    EXPECT_EQ(applies(), 1);
    EXPECT_EQ(app.timesFired(door), 1);

    app.setEnabled(false);
    app.doc.settings.gpioBoxes = std::vector<GPIOBoxDef>{};
    peersLetGo(rig, app.gpioBoxes, [&] { app.reconcileGPIO(); });
}
