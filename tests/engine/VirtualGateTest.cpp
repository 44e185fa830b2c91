// The send gate with a routing table and a name service the test plays:
// which hosts are refused, with which text, and that a host name is judged
// by the address it resolves to.
#include "net/VirtualGate.h"
#include "model/MachineConfig.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Where each address would leave by; anything else has no known interface.
VirtualGate::EgressFn routes(std::map<std::string, std::string> table, std::vector<std::string>* asked = nullptr) {
    return [table = std::move(table), asked](const std::string& host) -> std::optional<std::string> {
        if (asked) asked->push_back(host);
        auto it = table.find(host);
        if (it == table.end()) return std::nullopt;
        return it->second;
    };
}

VirtualGate::InterfaceTest offOnly(std::string iface) {
    return [iface = std::move(iface)](const std::string& name) { return name != iface; };
}

const std::string offText = ", which is switched off in Settings → network";
const std::string virtualText =
    ", a virtual network (ZeroTier or VPN), and virtual networks are off in Settings → network";

// A resolver over a fixed table, answering at once (after its first ask).
HostResolver& names() {
    static HostResolver r(
        [](const std::string& name) -> std::optional<std::string> {
            static const std::map<std::string, std::string> table{
                {"desk.zt", "10.147.17.5"}, {"amp.lan", "192.168.1.40"}, {"self.lan", "127.0.1.1"}};
            auto it = table.find(name);
            if (it == table.end()) return std::nullopt;
            return it->second;
        },
        {});
    return r;
}

std::optional<std::string> settled(const std::string& host, bool allowed, const VirtualGate::EgressFn& egress,
                                   const std::optional<VirtualGate::InterfaceTest>& isOn) {
    testsupport::waitUntil([&] { return names().lookup(host.substr(0, host.find(':'))).state !=
                                        HostResolver::Answer::State::pending; });
    return VirtualGate::refusal(host, allowed, egress, isOn, names());
}

} // namespace

TEST(VirtualGate, RefusesSwitchedOffAndVirtualRoutesWithTheirTexts) {
    const auto egress = routes({{"10.147.17.5", "ztabc123"}, {"192.168.1.40", "eth1"}, {"10.0.0.5", "eth0"},
                                {"127.0.0.1", "eth1"}});
    const std::optional<VirtualGate::InterfaceTest> eth1Off = offOnly("eth1");
    const std::optional<VirtualGate::InterfaceTest> noTest;
    struct Case {
        const char* host;
        bool allowed;
        const std::optional<VirtualGate::InterfaceTest>& isOn;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"10.147.17.5", false, noTest, "not sent — 10.147.17.5 is reached through ztabc123" + virtualText},
        {"10.147.17.5:8000", false, noTest, "not sent — 10.147.17.5 is reached through ztabc123" + virtualText},
        {"10.147.17.5", true, noTest, std::nullopt},
        {"192.168.1.40", true, eth1Off, "not sent — 192.168.1.40 is reached through eth1" + offText},
        {"192.168.1.40:9", false, eth1Off, "not sent — 192.168.1.40 is reached through eth1" + offText},
        {"10.0.0.5", false, eth1Off, std::nullopt},
        {"10.9.9.9", false, eth1Off, std::nullopt},  // no known interface
        {"127.0.0.1", false, eth1Off, std::nullopt},  // loopback, whatever the switches
        // A name is judged by its address and shown with it.
        {"desk.zt", false, noTest, "not sent — desk.zt (10.147.17.5) is reached through ztabc123" + virtualText},
        {"amp.lan:53000", true, eth1Off, "not sent — amp.lan (192.168.1.40) is reached through eth1" + offText},
        {"desk.zt", true, eth1Off, std::nullopt},
        {"self.lan", false, eth1Off, std::nullopt},     // resolves to loopback
        {"nowhere.lan", false, eth1Off, std::nullopt},  // nothing to reach; the send says so
    };
    for (const auto& c : cases) EXPECT_EQ(settled(c.host, c.allowed, egress, c.isOn), c.want) << c.host;
}

TEST(VirtualGate, ANameStillBeingLookedUpIsNotLetThroughUnjudged) {
    auto hold = std::make_shared<std::atomic<bool>>(false);
    HostResolver slow(
        [hold](const std::string&) -> std::optional<std::string> {
            while (!hold->load()) std::this_thread::sleep_for(1ms);
            return "10.147.17.5";
        },
        {});
    const auto egress = routes({{"10.147.17.5", "zt0"}});
    EXPECT_EQ(VirtualGate::refusal("desk.zt", false, egress, std::nullopt, slow),
              "not sent — the address of desk.zt is still being looked up");
    hold->store(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return slow.lookup("desk.zt").resolved(); }));
    EXPECT_EQ(VirtualGate::refusal("desk.zt", false, egress, std::nullopt, slow),
              "not sent — desk.zt (10.147.17.5) is reached through zt0" + virtualText);

    // With nothing to judge, a name is not even looked up.
    std::vector<std::string> asked;
    HostResolver never([](const std::string&) -> std::optional<std::string> { return std::nullopt; }, {});
    EXPECT_EQ(VirtualGate::refusal("other.zt", true, routes({}, &asked), std::nullopt, never), std::nullopt);
    EXPECT_TRUE(asked.empty());
}

TEST(VirtualGate, ADeviceClientWaitsForAFirstLookupWithoutARefusal) {
    auto hold = std::make_shared<std::atomic<bool>>(false);
    HostResolver slow(
        [hold](const std::string&) -> std::optional<std::string> {
            while (!hold->load()) std::this_thread::sleep_for(1ms);
            return std::nullopt;
        },
        {});
    const bool wasAllowed = VirtualGate::allowed();
    VirtualGate::setAllowed(false);
    const auto pending = VirtualGate::forClient("hub.zt", slow);
    EXPECT_TRUE(pending.lookingUp);
    EXPECT_EQ(pending.refusal, std::nullopt);
    hold->store(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !slow.lookup("hub.zt").resolved() &&
                                                    slow.lookup("hub.zt").state != HostResolver::Answer::State::pending; }));
    const auto done = VirtualGate::forClient("hub.zt", slow);
    EXPECT_FALSE(done.lookingUp);
    EXPECT_EQ(done.refusal, std::nullopt);  // a name that does not resolve fails when dialled
    VirtualGate::setAllowed(wasAllowed);
}

TEST(VirtualGate, AppliedSettingsAreACopyTakenAtThatMoment) {
    MachineConfig machine;
    machine.ifaceRules = {IfaceRule{.name = "eth1", .enabled = false}, IfaceRule{.name = "eth1"},
                          IfaceRule{.name = "wg0", .enabled = true}};
    machine.virtualNetworks = false;
    VirtualGate::apply(machine);
    EXPECT_FALSE(VirtualGate::allowed());
    const auto isOn = VirtualGate::interfaceIsOn();
    ASSERT_TRUE(isOn);
    EXPECT_FALSE((*isOn)("eth1"));  // the first rule of the name decides
    EXPECT_TRUE((*isOn)("wg0"));
    EXPECT_TRUE((*isOn)("eth9"));  // no rule: on

    // The live record changing does not reach the gate until it is applied.
    machine.ifaceRules.front().enabled = true;
    machine.virtualNetworks = true;
    EXPECT_FALSE((*VirtualGate::interfaceIsOn())("eth1"));
    EXPECT_FALSE(VirtualGate::allowed());
    VirtualGate::apply(machine);
    EXPECT_TRUE((*VirtualGate::interfaceIsOn())("eth1"));
    EXPECT_TRUE(VirtualGate::allowed());

    // Without an explicit choice, a virtual interface in use turns them on.
    machine.virtualNetworks.reset();
    VirtualGate::apply(machine);
    EXPECT_TRUE(VirtualGate::allowed());

    VirtualGate::setAllowed(false);
    VirtualGate::setInterfaceIsOn(std::nullopt);
    EXPECT_FALSE(VirtualGate::allowed());
    EXPECT_FALSE(VirtualGate::interfaceIsOn());
    EXPECT_TRUE(VirtualGate::egress());
}
