/*
 * Decides whether sending to a host must be refused because of the interface it would leave
 * through. The switches live in one mutex-guarded object that apply() fills from the machine's
 * configuration. The short refusal overloads copy them out and pass them to the full one, which
 * resolves the host, finds its interface and applies the rules.
 */
#include "net/VirtualGate.h"

#include "model/HostText.h"
#include "model/MachineConfig.h"
#include "model/VirtualNet.h"
#include "net/NetIfaces.h"

#include <mutex>

namespace VirtualGate {

namespace {

// An absent interfaceIsOn means that no interface is judged by its switch.
struct Switches {
    std::mutex lock;
    bool allowed = false;
    EgressFn egress = [](const std::string& host) { return NetIfaces::egressInterface(host); };
    std::optional<InterfaceTest> interfaceIsOn;
};

Switches& switches() {
    static Switches s;
    return s;
}

} // namespace

bool allowed() {
    auto& s = switches();
    std::lock_guard l(s.lock);
    return s.allowed;
}

void setAllowed(bool allowed) {
    auto& s = switches();
    std::lock_guard l(s.lock);
    s.allowed = allowed;
}

// Returns a copy, so the caller runs it without holding the lock.
EgressFn egress() {
    auto& s = switches();
    std::lock_guard l(s.lock);
    return s.egress;
}

std::optional<InterfaceTest> interfaceIsOn() {
    auto& s = switches();
    std::lock_guard l(s.lock);
    return s.interfaceIsOn;
}

void setInterfaceIsOn(std::optional<InterfaceTest> test) {
    auto& s = switches();
    std::lock_guard l(s.lock);
    s.interfaceIsOn = std::move(test);
}

// The returned test owns its rules, so it may outlive the configuration they came from.
InterfaceTest switchedOnTest(std::vector<IfaceRule> storedRules) {
    return [rules = std::move(storedRules)](const std::string& iface) {
        return !IfaceRule::switchedOff(rules, iface);
    };
}

// The test is built before locking, and both values change under one lock, so readSwitches() never
// sees half an update. A test is stored even for an empty rule list, so refusal() then resolves
// names even with virtual networks allowed.
void apply(const MachineConfig& machine) {
    auto test = switchedOnTest(machine.ifaceRules);
    auto& s = switches();
    std::lock_guard l(s.lock);
    s.allowed = machine.virtualNetworksOn();
    s.interfaceIsOn = std::move(test);
}

namespace {
struct GateSwitches {
    bool allowed = false;
    EgressFn egress;
    std::optional<InterfaceTest> interfaceIsOn;
};
// Copies all switches at once, so that name lookup and egress calls run outside the lock.
GateSwitches readSwitches() {
    auto& s = switches();
    std::lock_guard l(s.lock);
    return {s.allowed, s.egress, s.interfaceIsOn};
}
}  // namespace

std::optional<std::string> refusal(const std::string& host, std::optional<bool> allowedOverride, HostResolver& resolver) {
    const GateSwitches now = readSwitches();
    return refusal(host, allowedOverride.value_or(now.allowed), now.egress, now.interfaceIsOn, resolver);
}

std::optional<std::string> refusalVia(const std::string& host, const EgressFn& egress, HostResolver& resolver) {
    const GateSwitches now = readSwitches();
    return refusal(host, now.allowed, egress, now.interfaceIsOn, resolver);
}

std::optional<std::string> refusal(const std::string& host, bool allowed, const EgressFn& egress,
                                   const std::optional<InterfaceTest>& interfaceIsOn, HostResolver& resolver) {
    const std::string h = ipOnly(host);
    // With virtual networks allowed and no interface switched off there is
    // nothing to judge, so a name need not be resolved.
    if (allowed && !interfaceIsOn) return std::nullopt;

    // The address the host stands for, and how the host is written in a
    // refusal: a name is shown with the address it resolved to.
    std::string address = h;
    std::string shown = h;
    if (!HostResolver::isIPv4Literal(h)) {
        const auto answer = resolver.lookup(h);
        // While the lookup is running the send is refused with the resolver's own text, which
        // forClient() recognises.
        if (answer.state == HostResolver::Answer::State::pending) return answer.reason;
        // A failed lookup leaves no address to judge, so nothing is refused here.
        if (!answer.resolved()) return std::nullopt;
        address = answer.address;
        shown = h + " (" + address + ")";
    }
    // Loopback never leaves the machine, so no interface rule applies.
    if (address.rfind("127.", 0) == 0) return std::nullopt;

    const auto e = egress ? egress(address) : std::nullopt;
    // Checked before `allowed`, so a switched-off interface refuses even when virtual networks are
    // on. With no known egress interface, neither rule can refuse.
    if (e && interfaceIsOn && *interfaceIsOn && !(*interfaceIsOn)(*e))
        return "not sent — " + shown + " is reached through " + *e + ", which is switched off in Settings → network";
    if (allowed) return std::nullopt;
    if (e && VirtualNet::isVirtual(*e))
        return "not sent — " + shown + " is reached through " + *e +
               ", a virtual network (ZeroTier or VPN), and virtual networks are off in Settings → network";
    return std::nullopt;
}

ClientVerdict forClient(const std::string& host, HostResolver& resolver) {
    auto r = refusal(host, std::nullopt, resolver);
    // Pending is told from a real refusal by comparing texts, so the resolver's reason and
    // pendingText() must stay identical, and the host must go through ipOnly() as it does in
    // refusal().
    if (r && *r == HostResolver::pendingText(ipOnly(host))) return {std::nullopt, true};
    return {std::move(r), false};
}

} // namespace VirtualGate
