// The Monitor page's GPIO strip over a real Modbus TCP server (pymodbus on
// 127.0.0.1) read by a live box client: inputs the server flips light their
// lamps, relays the client switches show their contact made or open, and a
// suspended box beside it reads "suspended" with nothing read.
#include "ui/mainwindow/MonitorApp.h"

#include "devices/show/GpioRig.h"
#include "support/TcpFake.h"
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/mainwindow/GPIOStripView.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct GPIOStripPymodbus : mainwindowtest::PlatedAppOnHome<MonitorApp> {
    testsupport::TcpFake server{{.script = "modbus_server.py", .args = {"--control", "--inputs", "10000000"}}};

    // Inputs 1 and 3 named and on the strip, relay 1 (normally open) and
    // relay 2 (normally closed) on the strip.
    static GPIOBoxDef stripBox(const std::string& name, const std::string& host, bool suspended = false) {
        GPIOBoxDef b;
        b.name = name;
        b.host = host;
        b.inputChannels = std::vector<GPIOChannel>(3);
        (*b.inputChannels)[0].name = "door";
        (*b.inputChannels)[0].onMonitor = true;
        (*b.inputChannels)[2].onMonitor = true;
        b.relayChannels = std::vector<GPIOChannel>(2);
        (*b.relayChannels)[0].name = "fog";
        (*b.relayChannels)[0].onMonitor = true;
        (*b.relayChannels)[1].contact = "nc";
        (*b.relayChannels)[1].onMonitor = true;
        if (suspended) b.suspended = true;
        return b;
    }
    const GPIOStripBlock* shown(const std::string& name) const {
        for (const auto& b : app.gpioStrip->blocks())
            if (b.name == name) return &b;
        return nullptr;
    }
    bool becomes(const std::function<bool(const GPIOStripBlock&)>& test) const {
        return testsupport::waitUntil(
            [&] {
                const auto* b = shown("Stage");
                return b && test(*b);
            },
            testsupport::patience);
    }
};

}  // namespace

TEST_F(GPIOStripPymodbus, FlippedInputsLightTheirLampsAndRelaysShowTheirContacts) {
    ASSERT_TRUE(server.ok()) << "pymodbus server did not start (python3-pymodbus): " << server.error();
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    app.doc.settings.gpioBoxes = {stripBox("Stage", host), stripBox("Pit", "127.0.0.1", true)};
    GpioRig rig("Stage", host);
    app.gpioBoxes["Stage"] = rig.client;
    app.buildMonitorView();
    app.monitorView->resize(900, 600);
    app.monitorView->show();
    app.refreshGPIOStrip();
    ASSERT_TRUE(app.gpioStrip);
    EXPECT_FALSE(app.gpioStrip->isHidden());

    // The strip's own clock reads the box: input 1 closed, 3 open, relays at rest.
    ASSERT_TRUE(becomes([](const GPIOStripBlock& b) {
        return b.tone == GPIOStripBlock::Tone::ok && b.inputs[0].lit == true && b.inputs[2].lit == false &&
               b.relays[0].lit == false;
    })) << rig.log.dump();
    const auto* stage = shown("Stage");
    EXPECT_EQ(stage->relays[0].circuitClosed, false);  // NO at rest: open
    EXPECT_EQ(stage->relays[1].circuitClosed, true);   // NC at rest: made

    ASSERT_TRUE(server.command("input 2 1"));  // input 3 closes
    EXPECT_TRUE(becomes([](const GPIOStripBlock& b) { return b.inputs[2].lit == true; }));
    ASSERT_TRUE(rig.client->setRelay(1, true).isSent());
    ASSERT_TRUE(rig.client->setRelay(2, true).isSent());
    EXPECT_TRUE(becomes([](const GPIOStripBlock& b) {
        return b.relays[0].circuitClosed == true && b.relays[1].circuitClosed == false;
    }));

    // What the strip lays out: the marked channels of the live box only, its
    // tips saying what each is.
    const auto laid = app.gpioStrip->monitorLayout(app.gpioStrip->blocks(), app.gpioStrip->width());
    std::vector<std::string> tips;
    for (const auto& p : laid.cells)
        if (p.block == 0) tips.push_back(app.gpioStrip->tipAt(p.rect.center()));
    EXPECT_EQ(tips, (std::vector<std::string>{
                        "input 1 \u00B7 door \u00B7 CLOSED",
                        "input 3 \u00B7 CLOSED",
                        "relay 1 \u00B7 fog \u00B7 NO, closes when active \u00B7 relay ACTIVE, circuit closed",
                        "relay 2 \u00B7 NC, opens when active \u00B7 relay ACTIVE, circuit open",
                    }));

    const auto* pit = shown("Pit");
    ASSERT_TRUE(pit);
    EXPECT_EQ(pit->state, "suspended");
    for (const auto& c : pit->inputs) EXPECT_FALSE(c.lit);
    for (const auto& c : pit->relays) EXPECT_FALSE(c.circuitClosed);
    app.gpioBoxes.clear();
}
