// The DMX configuration's fault texts, and the rule that writes a fault
// once when it starts and once when it ends.
#include "dmx/DMXGlue.h"
#include "model/DMXNet.h"

#include <algorithm>

std::optional<std::string> DMXGlue::dmxListenFault(const std::string& proto, bool triggersExist,
                                                   const std::vector<std::string>& allowedByRule,
                                                   const std::vector<std::string>& present) {
    if (!triggersExist || !present.empty()) return std::nullopt;
    if (allowedByRule.empty())
        return proto + " triggers exist but no interface allows " + proto +
               " (Settings \u2192 network) \u2014 not listening";
    auto sorted = allowedByRule;
    std::sort(sorted.begin(), sorted.end());
    std::string names;
    for (const auto& n : sorted) names += (names.empty() ? "" : ", ") + n;
    return proto + " is allowed only on " + names + ", which is not present \u2014 not listening";
}

std::string DMXGlue::dmxDependents(const std::string& net) const {
    std::set<std::string> names;
    for (const auto& a : doc.settings.dmxAliases)
        if (a.wire() == net) names.insert(a.name);
    bool triggers = false;
    for (const auto& e : doc.entries)
        if (const auto* t = std::get_if<trigger::DmxLevel>(&e.trigger); t && names.contains(t->slot)) triggers = true;
    bool links = false;
    for (const auto& l : doc.settings.cameraLinks.value_or(std::vector<CameraLink>{}))
        if (l.effEnabled() && names.contains(l.slot)) links = true;
    const std::string p(DMXNet::protocolName(net));
    if (triggers && links) return p + " triggers and camera links";
    if (links) return "camera links";
    return p + " triggers";
}

DMXGlue::FaultRows DMXGlue::faultRows(const std::set<std::string>& current,
                                      const std::set<std::string>& previouslyLogged, bool settling) {
    // Sets iterate in ascending order, so the lists come out sorted.
    FaultRows rows;
    std::set_difference(previouslyLogged.begin(), previouslyLogged.end(), current.begin(), current.end(),
                        std::back_inserter(rows.resolved));
    if (settling) {
        // A fault that starts now is not remembered: the first call after
        // the settling time logs it if it still holds.
        std::set_intersection(current.begin(), current.end(), previouslyLogged.begin(), previouslyLogged.end(),
                              std::inserter(rows.remember, rows.remember.end()));
        return rows;
    }
    std::set_difference(current.begin(), current.end(), previouslyLogged.begin(), previouslyLogged.end(),
                        std::back_inserter(rows.log));
    rows.remember = current;
    return rows;
}
