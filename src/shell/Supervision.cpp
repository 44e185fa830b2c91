/*
 * Pure decisions over values the caller passes in; nothing here is remembered between calls.
 * setsOf turns an interface list into two sorted sets, and ifaceChange compares an earlier pair
 * with a later one, giving at most one message.
 */
#include "shell/Supervision.h"

#include <algorithm>
#include <iterator>

namespace Supervision {

namespace {
// set_difference needs both inputs sorted, which std::set guarantees; the items come out in name
// order.
std::string joined(const std::set<std::string>& a, const std::set<std::string>& minus) {
    std::vector<std::string> out;
    std::set_difference(a.begin(), a.end(), minus.begin(), minus.end(), std::back_inserter(out));
    std::string text;
    for (const auto& s : out) text += (text.empty() ? "" : ", ") + s;
    return text;
}
} // namespace

IfaceSets setsOf(const std::vector<NetInterface>& ifaces) {
    IfaceSets s;
    for (const auto& i : ifaces) {
        s.names.insert(i.name);
        s.addresses.insert(i.name + "@" + i.ip);
    }
    return s;
}

std::optional<IfaceChange> ifaceChange(const IfaceSets& before, const IfaceSets& after) {
    // Names are tested first: if eth1 appears while eth0 changes address, only the set change is
    // reported.
    if (before.names != after.names) {
        std::string message = "interface set changed";
        if (auto appeared = joined(after.names, before.names); !appeared.empty())
            message += " · appeared: " + appeared;
        if (auto departed = joined(before.names, after.names); !departed.empty())
            message += " · departed: " + departed;
        return IfaceChange{true, message};
    }
    if (before.addresses != after.addresses) {
        // Only the new keys: the old address is gone and means nothing now.
        return IfaceChange{false, "interface address changed: " + joined(after.addresses, before.addresses) +
                                      " — sockets rebound; press Refresh interfaces to redraw the rows"};
    }
    return std::nullopt;
}

bool shouldBrowse(int selectedTab, bool settingsShown, bool windowVisible) {
    return selectedTab == 2 && settingsShown && windowVisible;
}

// Counting from 0, ticks 0, 3, 6 up to 30 ask while the names are unknown; from 31 on none does.
bool zeroTierRetryDue(int launchTicks, bool namesKnown) {
    return !namesKnown && launchTicks <= 30 && launchTicks % 3 == 0;
}

} // namespace Supervision
