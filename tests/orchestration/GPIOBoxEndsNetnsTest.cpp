// A GPIO box's client that goes in the middle of a relay pulse, through the
// reconcile, against a real Modbus TCP server (pymodbus) in a network
// namespace of its own behind a veth link; the test's thread is in a
// namespace of its own too. A box that answers has the relay switched off
// as its client goes; a box cut off has the relay said plainly as maybe
// left on, or switched off by the client that replaces it for the same box
// once it answers again, or by the box's next client however much later it
// is made; and the quit waits for a client still ending from an edit.
#include "OrchestrationApp.h"

#include "support/Mbpoll.h"
#include "support/NetnsThread.h"
#include "support/TcpFake.h"
#include "support/VethBoxLink.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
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

// The connections of this thread's namespace to `address`:`port` that still
// hold bytes the box has not taken, as the kernel has them: a connection
// closed in order goes on sending what it held for as long as TCP retries,
// so a write of a client long gone would reach a box that answers again.
// A connection still being made holds nothing yet and is not counted.
int connectionsStillSendingTo(const std::string& address, int port) {
    in_addr ip{};
    if (::inet_pton(AF_INET, address.c_str(), &ip) != 1) return -1;
    char remote[32];
    std::snprintf(remote, sizeof remote, "%08X:%04X", ip.s_addr, port);
    std::ifstream table("/proc/thread-self/net/tcp");
    std::string line;
    std::getline(table, line);  // the heading
    int sending = 0;
    while (std::getline(table, line)) {
        std::istringstream in(line);
        std::string slot, local, rem, state, queues;
        in >> slot >> local >> rem >> state >> queues;
        const bool connecting = state == "02";  // SYN_SENT
        if (rem == remote && !connecting && std::stoul(queues.substr(0, queues.find(':')), nullptr, 16) > 0) ++sending;
    }
    return sending;
}

// The address a box is moved to: only ever asked from inside the test's own
// namespace (NetnsHere below), whose one link is 10.39.<net>.x (net 60 to
// 88), so it has no route there and nothing sent to it leaves that
// namespace.
const std::string kMovedBox = "10.39.9.3:502";

// A pulse that outlasts any case (ten minutes): the relay is still in it
// whenever its client goes.
constexpr std::int64_t kLongPulse = 600000;

// Every box's client is let go once it has ended.
void endEveryBox(Rig& rig) {
    auto& app = *rig.app;
    std::vector<std::weak_ptr<ModbusClient>> left;
    for (const auto& [name, client] : app.gpioBoxes) left.push_back(client);
    app.doc.settings.gpioBoxes->clear();
    app.reconcileGPIO();
    rig.settle();
    EXPECT_TRUE(waitUntil([&] {
        return std::all_of(left.begin(), left.end(), [](const auto& l) { return l.expired(); });
    }));
}

// A case's box on its own link, with a live client made for it and
// connected.
struct LiveBox {
    NetnsHere here;
    testsupport::VethBoxLink link;
    std::unique_ptr<TcpFake> box;
    Rig rig;
    GPIOBoxDef def;

    // Empty when the box answers; else what went wrong.
    std::string start(int net, std::optional<ModbusClient::Timing> timing = std::nullopt) {
        if (!here.ok()) return "network namespace: " + here.error();
        if (!link.ns.ok()) return "network namespace: " + link.ns.error();
        if (auto failed = link.make("ua", "ub", 3, net); !failed.empty()) return failed;
        box = std::make_unique<TcpFake>(TcpFake::Options{
            .script = "modbus_server.py",
            .args = {"--control", "--inputs", "00000000", "--host", link.address, "--port", "502"},
            .ns = &link.ns});
        if (!box->ok()) return "pymodbus server did not start (python3-pymodbus): " + box->error();
        auto& app = *rig.app;
        const auto refusal = app.deviceFactories.virtualRefusal;
        app.deviceFactories = DeviceFactories::live();
        app.deviceFactories.virtualRefusal = refusal;
        if (timing)
            app.deviceFactories.gpio = [t = *timing](const GPIOBoxDef& d, ModbusClient::Options options,
                                                     ModbusClient::Callbacks cb) {
                options.timing = t;
                return ModbusClient::start(d.name, d.host, options, std::move(cb));
            };
        def.name = "Stage";
        def.host = link.address + ":502";
        app.doc.settings.gpioBoxes = std::vector{def};
        app.reconcileGPIO();
        if (!waitUntil([&] { return app.gpioBoxes.at("Stage")->connected(); })) return "not connected\n" + rowsText(app);
        return "";
    }
    // Relay 5 is switched on by a pulse of `ms`.
    bool pulseFive(std::int64_t ms) {
        return rig.app->gpioBoxes.at("Stage")->pulseRelay(5, ms).isSent() &&
               waitUntil([&] { return testsupport::mbpollCoil(link.address, 502, 5) == 1; });
    }
};

// The box's list read anew, as an edit of the Settings tab or another show
// leaves it, and applied.
void apply(OrchestrationApp& app, std::vector<GPIOBoxDef> boxes, bool showReplaced = false) {
    app.doc.settings.gpioBoxes = std::move(boxes);
    app.replacingShow = showReplaced;
    app.reconcileGPIO();
    app.replacingShow = false;
}

GPIOBoxDef edited(GPIOBoxDef def, const std::function<void(GPIOBoxDef&)>& edit) {
    edit(def);
    return def;
}

}  // namespace

// Relay 5 is in the middle of a pulse when the box's client goes: a pulse
// long enough that it cannot end first, however slowly a busy machine
// takes the steps before.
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

            ASSERT_TRUE(app.gpioBoxes.at("Stage")->pulseRelay(5, kLongPulse).isSent());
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
                EXPECT_EQ(connectionsStillSendingTo(link.address, 502), 0);
            }
            // Nobody is left to keep a promise to switch it off later.
            if (!c.leftOnBefore.empty()) EXPECT_FALSE(anyRowHas(app, "will be switched off")) << rowsText(app);
            endEveryBox(rig);
        }
    }
}

// Relay 5 is on in a long pulse when the box is cut off and its client goes;
// the box answers again, and a client is made for it later. Nothing the
// ended client wrote reaches the box once it answers: only the next client
// for the same box switches the relay off.
TEST(GPIOBoxEndsNetns, TheBoxsNextClientSwitchesOffWhatAnEndedOneLeftOn) {
    struct ComeBackCase {
        std::string label;
        std::function<void(OrchestrationApp&, const GPIOBoxDef&)> away, back;
        std::string leftOnBefore;  // the end of the fault row said as the client went
        std::string nextName;      // the box's name once it is back
        bool sameBox;              // the client made later is for the same host and unit
    };
    const auto off = [](GPIOBoxDef& d) { d.suspended = true; };
    const std::vector<ComeBackCase> cases = {
        {"suspended, then back in use", [&](auto& app, const auto& d) { apply(app, {edited(d, off)}); },
         [](auto& app, const auto& d) { apply(app, {d}); }, "it was suspended", "Stage", true},
        {"removed, then added again", [](auto& app, const auto&) { apply(app, {}); },
         [](auto& app, const auto& d) { apply(app, {d}); }, "it was removed", "Stage", true},
        {"its host edited, then set back",
         [](auto& app, const auto& d) { apply(app, {edited(d, [](GPIOBoxDef& e) { e.host = kMovedBox; })}); },
         [](auto& app, const auto& d) { apply(app, {d}); }, "its address was changed", "Stage", true},
        // The relay is on the box, whatever the show: the next show's client
        // for the same host and unit switches it off.
        {"another show, then one naming the same box", [](auto& app, const auto&) { apply(app, {}, true); },
         [](auto& app, const auto& d) { apply(app, {edited(d, [](GPIOBoxDef& e) { e.name = "Desk"; })}, true); },
         "another show replaced this one", "Desk", true},
        // Another unit at the same address is another box: it is sent nothing.
        {"suspended, then back as another unit", [&](auto& app, const auto& d) { apply(app, {edited(d, off)}); },
         [](auto& app, const auto& d) { apply(app, {edited(d, [](GPIOBoxDef& e) { e.unit = 2; })}); },
         "it was suspended", "Stage", false},
    };
    int net = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LiveBox live;
        ASSERT_EQ(live.start(net++), "");
        auto& app = *live.rig.app;
        std::weak_ptr<ModbusClient> first = app.gpioBoxes.at("Stage");
        ASSERT_TRUE(live.pulseFive(kLongPulse));
        ASSERT_TRUE(live.link.down());
        c.away(app, live.def);
        ASSERT_TRUE(waitUntil([&] { return first.expired(); })) << rowsText(app);
        live.rig.settle();
        const Row said{"gpio", "FAULT",
                       "GPIO box 'Stage' relay 5 may be left ON \u2014 Parlane could not switch it off before " +
                           c.leftOnBefore};
        EXPECT_EQ(std::count(app.rows.begin(), app.rows.end(), said), 1) << rowsText(app);
        // The off it could not get answered was reset with its connection,
        // not left in it for the box to take once the link is back.
        EXPECT_EQ(connectionsStillSendingTo(live.link.address, 502), 0);

        ASSERT_TRUE(live.link.up());
        c.back(app, live.def);
        const std::string resolved = "resolved: GPIO box '" + c.nextName +
                                     "' relay 5 is off \u2014 switched off when the box answered again";
        if (c.sameBox) {
            EXPECT_TRUE(waitUntil([&] { return testsupport::mbpollCoil(live.link.address, 502, 5) == 0; }))
                << rowsText(app);
            EXPECT_TRUE(waitUntil([&] { return anyRowHas(app, resolved); })) << rowsText(app);
        } else {
            // An off owed would go before the first read of the relays.
            const auto next = app.gpioBoxes.at(c.nextName);
            ASSERT_TRUE(waitUntil([&] { return next->snapshot().relays.has_value(); })) << rowsText(app);
            EXPECT_TRUE(next->snapshot().relays->at(4)) << rowsText(app);
            live.rig.settle();
            EXPECT_FALSE(anyRowHas(app, resolved)) << rowsText(app);
        }
        endEveryBox(live.rig);
    }
}

// Relay 5 is on in a long pulse and the box has stopped answering for a
// moment when the box is suspended, and the quit comes at once: the quit
// ends only once the suspended box's client has switched the relay off.
TEST(GPIOBoxEndsNetns, TheQuitWaitsForABoxStillEndingFromAnEdit) {
    LiveBox live;
    // The stalled box is waited for: neither its client nor its end gives
    // it up, so the quit's own bound is what holds.
    ModbusClient::Timing patient;
    patient.replyTimeout = 600;
    patient.endGrace = 600;
    ASSERT_EQ(live.start(66, patient), "");
    auto& app = *live.rig.app;
    ASSERT_TRUE(live.pulseFive(600000));
    ASSERT_EQ(::kill(live.box->pid(), SIGSTOP), 0);
    apply(app, {edited(live.def, [](GPIOBoxDef& d) { d.suspended = true; })});
    ASSERT_TRUE(app.gpioBoxes.empty());
    bool ended = false;
    bool offFirst = false;
    app.endClientsForQuit([&] {
        ended = true;
        // The box says each coil it is told before it answers.
        offFirst = live.box->waitFor([&] {
            const auto lines = live.box->lines();
            return std::find(lines.begin(), lines.end(), "coil 4 0") != lines.end();
        });
    });
    ASSERT_EQ(::kill(live.box->pid(), SIGCONT), 0);
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_TRUE(offFirst) << rowsText(app);
    EXPECT_EQ(testsupport::mbpollCoil(live.link.address, 502, 5), 0);
    EXPECT_FALSE(anyRowHas(app, "may be left ON")) << rowsText(app);
}
