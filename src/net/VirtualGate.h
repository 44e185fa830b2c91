#pragma once
// The send gate: may a host be reached from here? It refuses a host that the
// system would reach through an interface switched OFF in Settings → network,
// and a host reached through a virtual network (ZeroTier, VPN) while virtual
// networks are off. The action runner asks it before an OSC send that is not
// pinned to an interface; device clients ask it before they connect, device
// discovery before it probes a host, and the device orchestration (with its
// own `allowed` false) to find the clients a switched-off virtual network
// would cut off.
//
// Its switches are process-wide and set when the settings are applied. It is
// asked from the action queue, every device client's queue and the main
// thread, so it never reads the machine record itself: apply() takes a copy
// of the stored interface rules, and the switches are read and written under
// one lock (refusal() runs on copies, without holding it).
//
// A host given as a name is judged by the address it resolves to (through
// HostResolver, without waiting). While the name's first lookup is still
// running the host is refused with the resolver's "still being looked up"
// text, since nothing can say yet which way it would leave; a name that does
// not resolve is not refused here (nothing can reach it, and the send or
// connection says so itself).
#include "model/IfaceRule.h"
#include "net/HostResolver.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct MachineConfig;

namespace VirtualGate {

// The interface a datagram to a dotted IPv4 address would leave by.
using EgressFn = std::function<std::optional<std::string>(const std::string& host)>;
// Whether an interface (by name) is switched on.
using InterfaceTest = std::function<bool(const std::string& iface)>;

bool allowed();
void setAllowed(bool allowed);
// NetIfaces::egressInterface; nothing changes it.
EgressFn egress();
std::optional<InterfaceTest> interfaceIsOn();
void setInterfaceIsOn(std::optional<InterfaceTest> test);

// The interface-is-on test over these stored rules (a copy is kept): false
// only when the first rule of the name has `enabled` false.
InterfaceTest switchedOnTest(std::vector<IfaceRule> storedRules);
// What applying the settings sets: `allowed` from the record's
// virtualNetworksOn(), `interfaceIsOn` over a copy of its stored rules.
void apply(const MachineConfig& machine);

// Nothing when the host may be reached, else the refusal text. The host may
// carry ":" and a port, which is not judged. Uses the current switches;
// `allowedOverride` stands in for `allowed` only.
std::optional<std::string> refusal(const std::string& host, std::optional<bool> allowedOverride = std::nullopt,
                                   HostResolver& resolver = HostResolver::shared());
// The same with the egress asked through `egress` (the OSC sender's kept
// answers) instead of a probe made for the question.
std::optional<std::string> refusalVia(const std::string& host, const EgressFn& egress,
                                      HostResolver& resolver = HostResolver::shared());
// The same with every switch given.
std::optional<std::string> refusal(const std::string& host, bool allowed, const EgressFn& egress,
                                   const std::optional<InterfaceTest>& interfaceIsOn,
                                   HostResolver& resolver = HostResolver::shared());

// What a device client makes of the gate before it connects to a host
// (without a port): a refusal to say, or a name whose first lookup is still
// running. The latter is no refusal for a client, which tries again shortly
// without a word, since nothing is wrong yet.
struct ClientVerdict {
    std::optional<std::string> refusal;
    bool lookingUp = false;
};
ClientVerdict forClient(const std::string& host, HostResolver& resolver = HostResolver::shared());

} // namespace VirtualGate
