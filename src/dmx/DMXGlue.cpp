/*
 * Reads the machine's interfaces into knownIfaces, gathers the aliases that entries set levels on,
 * and answers the other calls with fixed results that depend on no argument. Those results are
 * empty lists, absent values and two timeouts in seconds, and none of them touches the object's
 * state.
 */
#include "dmx/DMXGlue.h"

#include "net/NetIfaces.h"

// Stand-ins until the configuration is built: the interface list is read
// afresh, as the supervision tick relies on.
void DMXGlue::applyDMXConfig() { knownIfaces = NetIfaces::all(); }

std::optional<std::set<std::string>> SACNWatch::wires(const std::vector<DMXAlias>&,
                                                      const std::map<std::string, std::string>&,
                                                      const std::optional<std::string>&) {
    // Absent stands for every interface, not for none; an empty set would mean the opposite.
    return std::nullopt;
}
// Looks through both the actions and the exit actions, since either can set a level. An alias set
// in both, or by several entries, appears once, and the names come out in ascending order.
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

std::optional<std::string> DMXGlue::dmxListenFault(const std::string&, bool, const std::vector<std::string>&,
                                                   const std::vector<std::string>&) {
    return std::nullopt;
}
std::string DMXGlue::dmxDependents(const std::string&) const { return {}; }
DMXGlue::FaultRows DMXGlue::faultRows(const std::set<std::string>&, const std::set<std::string>&, bool) { return {}; }
std::vector<std::string> DMXGlue::silencedBySettings(const std::vector<Pinned>&, const std::vector<IfaceRule>&,
                                                     const std::set<std::string>&) {
    return {};
}
void DMXGlue::updateIfaceBanner(const std::vector<std::string>&, const std::vector<std::string>&) {}
std::optional<DMXReceiver::Frame> DMXGlue::frameForSlot(const std::string&) const { return std::nullopt; }
std::vector<std::string> DMXGlue::dependedOnSlots() const { return {}; }
void DMXGlue::checkDMXSilence() {}
double DMXGlue::dmxLossTimeout() const { return 2.5; }
double DMXGlue::dmxSilentTimeout() const { return 10.0; }
