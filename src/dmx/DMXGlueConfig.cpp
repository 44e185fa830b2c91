// The show and this machine's interface rules into the receiver's and the
// sender's configuration, with the rows that say what the settings keep
// from being heard or sent.
//
// Every net is taken by its canonical word (DMXNet::word): a show file may
// say "sACN" or a word of its own, and the receiver reports only "sacn" and
// "artnet", so universes, channel keys and texts all use the word.
#include "beacon/HealthBeacon.h"
#include "dmx/DMXGlue.h"
#include "net/HostResolver.h"

#include <limits>
#include <utility>

namespace {

// A universe as the receiver numbers it; none when the stored number does
// not fit (no such universe can be received).
std::optional<int> receivable(std::int64_t universe) {
    if (universe < std::numeric_limits<int>::min() || universe > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(universe);
}

// One watched universe (and channel) of a net.
void watch(DMXReceiver::Config& config, const std::string& word, std::int64_t universe,
           std::optional<std::int64_t> channel) {
    const auto u = receivable(universe);
    if (!u) return;
    (word == DMXNet::sacn ? config.sacnUniverses : config.artUniverses).insert(*u);
    if (!channel) return;
    auto& set = config.channels[word + "/" + std::to_string(*u)];
    if (*channel >= std::numeric_limits<int>::min() && *channel <= std::numeric_limits<int>::max())
        set.insert(static_cast<int>(*channel));
}

const DMXAlias* aliasNamed(const std::vector<DMXAlias>& aliases, const std::string& name) {
    for (const auto& a : aliases)
        if (a.name == name) return &a;
    return nullptr;
}

// The OSC destinations the cues send to, by the name each step gives,
// switched-off cues included: a cue switched on again sends at once.
std::set<std::string> oscDestinationsUsed(const std::vector<CueEntry>& entries) {
    std::set<std::string> names;
    auto collect = [&](const std::vector<Action>& list) {
        for (const auto& a : list)
            if (const auto* o = std::get_if<action::OscSend>(&a)) names.insert(o->dest);
    };
    for (const auto& e : entries) {
        collect(e.actions);
        collect(e.exitActions);
    }
    return names;
}

std::string pinOf(const MachineConfig& machine, const std::string& name) {
    const auto it = machine.slotInterfaces.find(name);
    return it == machine.slotInterfaces.end() ? std::string() : it->second;
}

// The known interfaces, in order, whose first rule is on and hears `p`.
std::vector<NetInterface> allowed(const std::vector<NetInterface>& known, const std::vector<IfaceRule>& rules,
                                  IfaceProtocol p) {
    std::vector<NetInterface> out;
    for (const auto& i : known)
        if (IfaceRule::mayReceive(rules, i.name, p)) out.push_back(i);
    return out;
}

// Where sending `p` is off: every known interface whose first rule does not
// send it, every rule (present or not) that is off or does not send it, and
// the default route ("") when its interface is off.
std::set<std::string> txOff(const std::vector<NetInterface>& known, const std::vector<IfaceRule>& rules,
                            IfaceProtocol p, const std::string& defaultRoute) {
    std::set<std::string> off;
    for (const auto& i : known)
        if (!IfaceRule::maySend(rules, i.name, p)) off.insert(i.name);
    for (const auto& r : rules)
        if (!r.effEnabled() || !r.sends(p)) off.insert(r.name);
    if (off.contains(defaultRoute)) off.insert("");
    return off;
}

std::vector<std::string> names(const std::vector<NetInterface>& ifaces) {
    std::vector<std::string> out;
    for (const auto& i : ifaces) out.push_back(i.name);
    return out;
}

std::vector<std::string> rulesHearing(const std::vector<IfaceRule>& rules, IfaceProtocol p) {
    std::vector<std::string> out;
    for (const auto& r : rules)
        if (r.effEnabled() && r.receives(p)) out.push_back(r.name);
    return out;
}

}  // namespace

DMXGlue::DMXGlue() { dmxRx.leaveOut(dmxTx.ownOutput()); }

std::optional<std::set<std::string>> SACNWatch::wires(const std::vector<DMXAlias>& aliases,
                                                      const std::map<std::string, std::string>& pins,
                                                      const std::optional<std::string>& remoteDMXNet) {
    std::set<std::string> watched;
    for (const auto& a : aliases) {
        if (!DMXNet::isSACN(a.net)) continue;
        const auto it = pins.find(a.name);
        if (it == pins.end() || it->second.empty()) return std::nullopt;
        watched.insert(it->second);
    }
    if (remoteDMXNet && DMXNet::isSACN(*remoteDMXNet)) return std::nullopt;
    return watched;
}

std::set<std::string> DMXGlue::dmxSendingSlots(const std::vector<CueEntry>& entries) {
    std::set<std::string> names;
    auto collect = [&](const std::vector<Action>& list) {
        for (const auto& a : list)
            if (const auto* d = std::get_if<action::DmxSet>(&a)) names.insert(d->slot);
    };
    for (const auto& e : entries) {
        collect(e.actions);
        collect(e.exitActions);
    }
    return names;
}

std::optional<std::string> DMXGlue::egressOf(const std::string& host) {
    const auto found = HostResolver::shared().lookup(host);
    if (!found.resolved()) return std::nullopt;
    return NetIfaces::egressInterface(found.address);
}

void DMXGlue::applyDMXConfig() {
    knownIfaces = ifaceSource.all();
    const auto rules = machine.effectiveRules();
    const auto& settings = doc.settings;
    const auto& aliases = settings.dmxAliases;
    DMXReceiver::Config config;

    config.artIfaces = allowed(knownIfaces, rules, IfaceProtocol::artnet);
    config.sacnIfaces = allowed(knownIfaces, rules, IfaceProtocol::sacn);

    for (const auto& i : knownIfaces)
        if (machine.permits(i.name)) config.presenceIfaces.push_back(i);
    const int presenceCount = static_cast<int>(config.presenceIfaces.size());
    if (presenceCount != lastPresenceCount) {
        lastPresenceCount = presenceCount;
        addRow("\u2014", "system",
               "watching " + std::to_string(presenceCount) +
                   " interface(s) for Art-Net activity (passive; sACN only where allowed)");
    }

    // Disabled cues are listened for too: switching one on must not wait
    // for the next configuration to hear its universe. What listens (the
    // triggers, the remote gate, the camera links) is noted by net: a show
    // that only sends is not deaf for want of a rule that hears.
    std::set<std::string> listening;
    for (const auto& a : aliases) watch(config, a.wire(), a.universe, std::nullopt);
    for (const auto& e : doc.entries) {
        const auto* t = std::get_if<trigger::DmxLevel>(&e.trigger);
        if (!t) continue;
        if (const auto* a = aliasNamed(aliases, t->slot)) {
            watch(config, a->wire(), a->universe, t->channel);
            listening.insert(a->wire());
        }
    }
    if (settings.remoteDMX) {
        watch(config, settings.remoteDMX->wire(), settings.remoteDMX->universe, settings.remoteDMX->channel);
        listening.insert(settings.remoteDMX->wire());
    }
    config.sacnWatched =
        SACNWatch::wires(aliases, machine.slotInterfaces,
                         settings.remoteDMX ? std::optional<std::string>(settings.remoteDMX->wire()) : std::nullopt);
    for (const auto& link : settings.cameraLinks.value_or(std::vector<CameraLink>{})) {
        if (!link.effEnabled() || !link.valid()) continue;
        if (const auto* a = aliasNamed(aliases, link.slot)) {
            watch(config, a->wire(), a->universe, link.channel);
            listening.insert(a->wire());
        }
    }
    const bool artListens = listening.contains(std::string(DMXNet::artnet));
    const bool sacnListens = listening.contains(std::string(DMXNet::sacn));
    // The sieve learns a channel's triggers before the receiver reports it.
    // The router's table is not changed here: a plan as it was stays, with
    // what the sieve knows of each channel.
    dmxSieve.setPlanIfChanged(dmxSievePlan());
    dmxRx.configure(config);

    const std::string defaultRoute = ifaceSource.defaultRoute().value_or("");
    const auto artTxOff = txOff(knownIfaces, rules, IfaceProtocol::artnet, defaultRoute);
    const auto sacnTxOff = txOff(knownIfaces, rules, IfaceProtocol::sacn, defaultRoute);

    std::set<std::string> present;
    for (const auto& i : knownIfaces) present.insert(i.name);

    const auto sending = dmxSendingSlots(doc.entries);
    std::set<std::string> faults;
    for (const auto& a : aliases) {
        if (!sending.contains(a.name)) continue;
        const std::string pin = pinOf(machine, a.name);
        const bool sacn = DMXNet::isSACN(a.net);
        const auto& off = sacn ? sacnTxOff : artTxOff;
        const std::string named = "DMX alias \u201c" + a.name + "\u201d: ";
        const std::string tx = std::string("TX ") + (sacn ? "SACN" : "ART-NET");
        // An unpinned alias, and one pinned to an interface that is not
        // here, leave by the default route, under its switches.
        const bool absent = !pin.empty() && !present.contains(pin);
        if (off.contains(pin)) {
            const std::string where = !pin.empty()            ? pin
                                      : !defaultRoute.empty() ? defaultRoute
                                                              : std::string("the default route");
            faults.insert(named + tx + " is off on " + where + " \u2014 nothing will be sent");
        } else if (pin.empty() && defaultRoute.empty()) {
            faults.insert("no default route \u2014 pin DMX alias " + a.name + " to an interface");
        } else if (absent && defaultRoute.empty()) {
            faults.insert(named + "interface " + pin +
                          " is not present and there is no default route \u2014 nothing will be sent");
        } else if (absent && off.contains(std::string())) {
            faults.insert(named + "interface " + pin + " is not present, and " + tx + " is off on the default route " +
                          defaultRoute + " \u2014 nothing will be sent");
        } else if (absent) {
            faults.insert(named + "interface " + pin + " is not present \u2014 sending via default route");
        }
    }
    const auto artHearing = rulesHearing(rules, IfaceProtocol::artnet);
    const auto sacnHearing = rulesHearing(rules, IfaceProtocol::sacn);
    if (auto f = dmxListenFault("Art-Net", artListens, artHearing, names(config.artIfaces))) faults.insert(*f);
    if (auto f = dmxListenFault("sACN", sacnListens, sacnHearing, names(config.sacnIfaces))) faults.insert(*f);
    const auto rows = faultRows(faults, lastDMXFaults, settling());
    for (const auto& text : rows.log) addRow("\u2014", "FAULT", text);
    for (const auto& text : rows.resolved) addRow("\u2014", "system", "resolved: " + text);
    lastDMXFaults = rows.remember;

    const bool beaconOn = settings.effBeaconEnabled();
    const auto beaconIfaces =
        beaconOn ? HealthBeacon::interfaceNames(settings.beaconInterfaces) : std::vector<std::string>{};
    std::vector<std::pair<std::string, std::string>> pinned;
    for (const auto& a : aliases)
        if (auto pin = pinOf(machine, a.name); !pin.empty()) pinned.emplace_back(pin, "DMX \u2192 " + a.name);
    for (const auto& d : settings.oscDestinations)
        if (auto pin = pinOf(machine, d.name); !pin.empty()) pinned.emplace_back(pin, "OSC \u2192 " + d.name);
    for (const auto& name : beaconIfaces) pinned.emplace_back(name, "Watchkeep beacon");
    const auto services = ifaceSource.serviceNames();
    std::vector<std::string> missing;
    for (const auto& [iface, what] : pinned) {
        if (present.contains(iface)) continue;
        const auto service = services.find(iface);
        missing.push_back(service != services.end() ? "\u201c" + service->second + "\u201d " + iface + " (" + what + ")"
                                                    : iface + " (" + what + ")");
    }

    std::vector<Pinned> transmitting;
    for (const auto& a : aliases) {
        if (!sending.contains(a.name)) continue;
        if (auto pin = pinOf(machine, a.name); !pin.empty())
            transmitting.push_back(
                {pin, "DMX \u2192 " + a.name, DMXNet::isSACN(a.net) ? TxKind::sacn : TxKind::artnet});
    }
    // An unpinned destination leaves by the interface its route takes, under
    // that interface's switches as a pinned one is under its pin's; one a cue
    // sends to without a host sends nothing at all. Lookups take the first
    // destination of a name, as the sends do.
    const auto used = oscDestinationsUsed(doc.entries);
    std::set<std::string> judged;
    std::vector<std::string> hostless;
    for (const auto& d : settings.oscDestinations) {
        const std::string what = "OSC \u2192 " + d.name;
        if (auto pin = pinOf(machine, d.name); !pin.empty()) {
            transmitting.push_back({pin, what, TxKind::osc});
            continue;
        }
        if (!used.contains(d.name) || !judged.insert(d.name).second) continue;
        if (d.host.empty()) {
            hostless.push_back(what);
            continue;
        }
        if (auto via = ifaceSource.egress(d.host)) transmitting.push_back({*via, what, TxKind::osc});
    }
    lastHostless = std::move(hostless);  // the banner reads it at the refresh below
    auto silenced = silencedBySettings(transmitting, rules, present);
    for (const auto& name : beaconIfaces)
        if (present.contains(name) && !machine.permits(name))
            silenced.push_back("Watchkeep beacon \u2014 " + name +
                               " is a virtual network, and those are off (Settings \u2192 network)");
    if (!present.empty()) {
        if (artListens && artHearing.empty())
            silenced.push_back("no interface allows Art-Net \u2014 " + dmxDependents(std::string(DMXNet::artnet)));
        if (sacnListens && sacnHearing.empty())
            silenced.push_back("no interface allows sACN \u2014 " + dmxDependents(std::string(DMXNet::sacn)));
        if (settings.oscInEnabled && rulesHearing(rules, IfaceProtocol::osc).empty())
            silenced.push_back("no interface allows OSC \u2014 OSC-in");
    }
    updateIfaceBanner(missing, silenced);

    // On every call: until the sender has its settings it sends sACN on the
    // default route with none of the operator's switches applied. The
    // priority goes as stored; the sender holds it to its range.
    dmxTx.configure(knownIfaces, settings.sacnPriority.value_or(Settings::defaultSacnPriority), artTxOff, sacnTxOff,
                    settings.artnetLegacyBroadcast.value_or(false), settings.sacnIPv4.value_or(true),
                    settings.sacnIPv6.value_or(false), machine.sacnSourceName);
}
