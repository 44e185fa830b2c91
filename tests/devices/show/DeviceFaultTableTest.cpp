// The connection faults every device client shares, through the Eos console
// and GPIO box clients against their fakes: a refused connect, a connect
// that hangs, garbage, an oversized reply, and a return after a drop, each
// said with its kind, once however often it repeats, and its end said once.
#include "devices/show/EosRig.h"
#include "devices/show/GpioRig.h"
#include "support/TcpFake.h"

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
using testsupport::TcpFake;
using testsupport::waitUntil;

namespace {

std::string hostAt(const TcpFake& fake) { return "127.0.0.1:" + std::to_string(fake.port()); }

// One client under test, whichever kind.
struct Under {
    std::function<bool()> connected;
    std::function<int()> stateChanges;
    const ClientLog* log = nullptr;
};

struct FaultCase {
    std::string name;
    std::vector<std::string> fakeArgs;   // how the fake starts
    std::string command;                 // what it does once the client is connected (empty: nothing)
    // The event said, by the client's kind word ("eos" or "GPIO box") and host.
    std::function<std::pair<std::string, std::string>(const std::string& who, const std::string& host)> said;
};

// Runs every case through a client made by `make` against a fake of `script`.
void runTable(const std::string& script, const std::vector<FaultCase>& cases,
              const std::function<Under(const std::string& host, std::shared_ptr<void>& keep)>& make,
              const std::string& who) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto args = c.fakeArgs;
        TcpFake fake({.script = script, .args = args});
        ASSERT_TRUE(fake.ok()) << fake.error();
        const std::string host = hostAt(fake);
        if (c.name == "refused") ASSERT_TRUE(fake.command("refuse"));
        std::shared_ptr<void> keep;
        const Under u = make(host, keep);
        if (!c.command.empty()) {
            ASSERT_TRUE(waitUntil(u.connected, testsupport::patience)) << u.log->dump();
            ASSERT_TRUE(fake.command(c.command));
        }
        const auto expected = c.said(who, host);
        const std::string kind = expected.first, text = expected.second;
        ASSERT_TRUE(waitUntil([&] { return u.log->count(kind, text) == 1; }, testsupport::patience)) << u.log->dump();
        if (!c.command.empty()) {
            // What the device sent ends this connection: the client comes back.
            EXPECT_TRUE(waitUntil([&] { return fake.accepted() >= 2 && u.connected(); }, testsupport::patience)) << u.log->dump();
            continue;
        }
        // Three more attempts fail the same way: still said once.
        const int from = u.stateChanges();
        ASSERT_TRUE(waitUntil([&] { return u.stateChanges() >= from + 6; }, testsupport::patience)) << u.log->dump();
        EXPECT_EQ(u.log->count(kind, text), 1) << u.log->dump();
    }
}

std::vector<FaultCase> commonCases() {
    return {
        {"refused", {}, "",
         [](const std::string& who, const std::string&) {
             return std::make_pair(std::string("fault-timing"), who + "' failed: Connection refused");
         }},
        {"hung connect", {"--full-backlog"}, "",
         [](const std::string& who, const std::string& host) {
             return std::make_pair(std::string("fault"), who + "': not answering at " + host);
         }},
    };
}

TEST(DeviceFaultTable, EosConsole) {
    auto cases = commonCases();
    // Garbage alone is ignored; a packet that never ends is too big to hold.
    cases.push_back({"oversized", {}, "flood 70000", [](const std::string& who, const std::string&) {
                         return std::make_pair(std::string("fault"),
                                               who + "': SLIP packet exceeded 65536 bytes with no delimiter "
                                                     "\u2014 reconnecting");
                     }});
    auto script = [](const FaultCase& c) { return c.fakeArgs.empty() || c.fakeArgs[0] != "--full-backlog"; };
    for (const auto& c : cases) {
        runTable(script(c) ? "eos_fake.py" : "tcp_fake.py", {c},
                 [](const std::string& host, std::shared_ptr<void>& keep) {
                     auto rig = std::make_shared<EosRig>("Desk", host);
                     keep = rig;
                     return Under{[rig] { return rig->connected(); }, [rig] { return rig->stateChanges.load(); },
                                  &rig->log};
                 },
                 "eos 'Desk");
    }
}

TEST(DeviceFaultTable, GpioBox) {
    auto cases = commonCases();
    for (const std::string command : {"garbage 300", "flood 3000"})
        cases.push_back({command, {}, command, [](const std::string& who, const std::string& host) {
                             return std::make_pair(std::string("fault"),
                                                   who + "': " + host +
                                                       " is not speaking Modbus TCP \u2014 check the box is set to "
                                                       "Modbus TCP, not RTU over TCP");
                         }});
    for (const auto& c : cases) {
        const bool hung = !c.fakeArgs.empty() && c.fakeArgs[0] == "--full-backlog";
        runTable(hung ? "tcp_fake.py" : "modbus_fake.py", {c},
                 [](const std::string& host, std::shared_ptr<void>& keep) {
                     auto rig = std::make_shared<GpioRig>("Dock", host);
                     keep = rig;
                     return Under{[rig] { return rig->connected(); }, [rig] { return rig->stateChanges.load(); },
                                  &rig->log};
                 },
                 "GPIO box 'Dock");
    }
}

TEST(DeviceFaultTable, EosGarbageIsIgnoredAndTheConsoleStays) {
    TcpFake fake({.script = "eos_fake.py"});
    ASSERT_TRUE(fake.ok()) << fake.error();
    EosRig eos("Desk", hostAt(fake));
    ASSERT_TRUE(waitUntil([&] { return eos.connected(); }, testsupport::patience)) << eos.log.dump();
    ASSERT_TRUE(fake.command("garbage 3000"));
    ASSERT_TRUE(fake.command("packet " + hexOf(oscMessage("/eos/out/event/cue/1/2/fire"))));
    ASSERT_TRUE(waitUntil([&] { return eos.cuesSeen().size() == 1; }, testsupport::patience)) << eos.log.dump();
    ASSERT_TRUE(fake.sync());
    EXPECT_EQ(fake.accepted(), 1);
    EXPECT_EQ(eos.log.events().size(), 1u) << eos.log.dump();  // the connected line alone
}

TEST(DeviceFaultTable, AReturnAfterADropIsResolvedOnce) {
    TcpFake console({.script = "eos_fake.py"});
    TcpFake box({.script = "modbus_fake.py"});
    ASSERT_TRUE(console.ok() && box.ok());
    EosRig eos("Desk", hostAt(console));
    GpioRig gpio("Dock", hostAt(box));
    ASSERT_TRUE(waitUntil([&] { return eos.connected() && gpio.connected(); }, testsupport::patience));
    for (auto* fake : {&console, &box}) {
        ASSERT_TRUE(fake->command("refuse"));
        ASSERT_TRUE(fake->command("close"));
    }
    ASSERT_TRUE(waitUntil(
        [&] {
            // The drop began the outage; the refusals after it are the
            // same outage, for the session log only (the box's each one).
            return eos.log.count("fault-log", "eos 'Desk' failed: Connection refused") == 1 &&
                   gpio.log.count("fault-log", "GPIO box 'Dock' failed: Connection refused") >= 1;
        },
        5s))
        << eos.log.dump() << gpio.log.dump();
    for (auto* fake : {&console, &box}) ASSERT_TRUE(fake->command("back"));
    // The state is published first, the lines follow it.
    const std::string eosBack = "resolved: eos 'Desk' is answering at " + hostAt(console);
    const std::string gpioBack = "resolved: GPIO box 'Dock' is answering at " + hostAt(box);
    ASSERT_TRUE(waitUntil(
        [&] { return eos.log.count("system", eosBack) == 1 && gpio.log.count("system", gpioBack) == 1; }, 5s))
        << eos.log.dump() << gpio.log.dump();
    ASSERT_TRUE(waitUntil([&] { return eos.log.containing(": connected \u2014") == 2; }, testsupport::patience));
    // The connected lines: the console's once per connection, the box's once per client.
    EXPECT_EQ(eos.log.containing(": connected \u2014"), 2) << eos.log.dump();
    EXPECT_EQ(gpio.log.containing(": connected \u2014"), 1) << gpio.log.dump();
}

} // namespace
