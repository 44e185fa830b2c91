// A GPIO box's client that goes in the middle of a relay pulse, through the
// reconcile, against a real Modbus TCP server (pymodbus) in a network
// namespace of its own behind a veth link; the test's thread is in a
// namespace of its own too. A box that answers has the relay switched off
// as its client goes; a box cut off has the relay said plainly as maybe
// left on, or switched off by the client that replaces it for the same box
// once it answers again.
#include "OrchestrationApp.h"

#include "support/Mbpoll.h"
#include "support/NetnsThread.h"
#include "support/TcpFake.h"
#include "support/VethBoxLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace orch;
using testsupport::TcpFake;
using testsupport::waitUntil;

namespace {

struct EndCase {
    std::string label;
    bool cut;                                // the box's link goes down before the client goes
    std::function<void(GPIOBoxDef&)> edit;   // empty: the box is removed from the show
    std::string leftOnBefore;                // the end of the fault row; empty: the relay ends off
};

bool anyRowHas(const OrchestrationApp& app, const std::string& piece) {
    return std::any_of(app.rows.begin(), app.rows.end(),
                       [&](const Row& r) { return std::get<2>(r).find(piece) != std::string::npos; });
}

std::string rowsText(const OrchestrationApp& app) {
    std::string text;
    for (const auto& [source, proto, message] : app.rows) text += "  " + source + " " + proto + " " + message + "\n";
    return text;
}

// The address a box is moved to: only ever asked from inside the test's own
// namespace (NetnsHere below), whose links are 10.39.80–88.x alone, so it
// has no route there and nothing sent to it leaves that namespace.
const std::string kMovedBox = "10.39.9.3:502";

}  // namespace

// Relay 5 is 1 s into a 3 s pulse when the box's client goes.
TEST(GPIOBoxEndsNetns, AClientThatGoesMidPulseLeavesNoRelayOnUnsaid) {
    const std::vector<EndCase> cases = {
        {"suspended", false, [](GPIOBoxDef& d) { d.suspended = true; }, ""},
        {"renamed", false, [](GPIOBoxDef& d) { d.name = "Stage 2"; }, ""},
        {"host edited", false, [](GPIOBoxDef& d) { d.host = kMovedBox; }, ""},
        {"removed", false, nullptr, ""},
        {"cut, then suspended", true, [](GPIOBoxDef& d) { d.suspended = true; }, "it was suspended"},
        {"cut, then removed", true, nullptr, "it was removed"},
        {"cut, then host edited", true, [](GPIOBoxDef& d) { d.host = kMovedBox; }, "its address was changed"},
        // The client made for the same box owes the off from then on.
        {"cut, then renamed", true, [](GPIOBoxDef& d) { d.name = "Stage 2"; }, ""},
        {"cut, then its poll time edited", true, [](GPIOBoxDef& d) { d.pollMs = 40; }, ""},
    };
    int net = 80;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        NetnsHere here;
        REQUIRE_NETNS(here);
        testsupport::VethBoxLink link;
        REQUIRE_NETNS(link.ns);
        ASSERT_EQ(link.make("ea", "eb", 1, net++), "");
        TcpFake box({.script = "modbus_server.py",
                     .args = {"--control", "--inputs", "00000000", "--host", link.address, "--port", "502"},
                     .ns = &link.ns});
        ASSERT_TRUE(box.ok()) << "pymodbus server did not start (python3-pymodbus): " << box.error();
        {
            Rig rig;
            auto& app = *rig.app;
            const auto refusal = app.deviceFactories.virtualRefusal;
            app.deviceFactories = DeviceFactories::live();
            app.deviceFactories.virtualRefusal = refusal;
            GPIOBoxDef def;
            def.name = "Stage";
            def.host = link.address + ":502";
            app.doc.settings.gpioBoxes = std::vector{def};
            app.reconcileGPIO();
            std::weak_ptr<ModbusClient> first = app.gpioBoxes.at("Stage");
            ASSERT_TRUE(waitUntil([&] { return app.gpioBoxes.at("Stage")->connected(); })) << rowsText(app);

            ASSERT_TRUE(app.gpioBoxes.at("Stage")->pulseRelay(5, 3000).isSent());
            ASSERT_TRUE(waitUntil([&] { return testsupport::mbpollCoil(link.address, 502, 5) == 1; }));
            if (c.cut) ASSERT_TRUE(link.down());
            if (c.edit) c.edit(app.doc.settings.gpioBoxes->front());
            else app.doc.settings.gpioBoxes->clear();
            app.reconcileGPIO();
            // The old client is let go once it has ended.
            ASSERT_TRUE(waitUntil([&] { return first.expired(); })) << rowsText(app);
            rig.settle();

            if (c.leftOnBefore.empty()) {
                if (c.cut) ASSERT_TRUE(link.up());
                EXPECT_TRUE(waitUntil([&] { return testsupport::mbpollCoil(link.address, 502, 5) == 0; }))
                    << rowsText(app);
                EXPECT_FALSE(anyRowHas(app, "may be left ON")) << rowsText(app);
            } else {
                const Row said{"gpio", "FAULT",
                               "GPIO box 'Stage' relay 5 may be left ON \u2014 Parlane could not switch it off before " +
                                   c.leftOnBefore};
                EXPECT_EQ(std::count(app.rows.begin(), app.rows.end(), said), 1) << rowsText(app);
            }
            // Nobody is left to keep a promise to switch it off later.
            if (!c.leftOnBefore.empty()) EXPECT_FALSE(anyRowHas(app, "will be switched off")) << rowsText(app);

            std::vector<std::weak_ptr<ModbusClient>> left;
            for (const auto& [name, client] : app.gpioBoxes) left.push_back(client);
            app.doc.settings.gpioBoxes->clear();
            app.reconcileGPIO();
            rig.settle();
            EXPECT_TRUE(waitUntil([&] {
                return std::all_of(left.begin(), left.end(), [](const auto& l) { return l.expired(); });
            }));
        }
    }
}
