#pragma once
// The decisions of the supervision tick, in plain terms a test can reach:
// what changed among the machine's interfaces, whether device browsing
// should run, and when to ask again for ZeroTier network names.
#include "net/NetInterface.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Supervision {

// The interface names, and the "name@address" keys, of one interface list.
struct IfaceSets {
    std::set<std::string> names;
    std::set<std::string> addresses;
};
IfaceSets setsOf(const std::vector<NetInterface>& ifaces);

struct IfaceChange {
    bool setChanged = false;  // interfaces came or went (else only addresses moved)
    std::string message;      // the monitor row
};
// Nothing when neither set changed.
std::optional<IfaceChange> ifaceChange(const IfaceSets& before, const IfaceSets& after);

// Device browsing runs only while Settings is the tab on screen.
bool shouldBrowse(int selectedTab, bool settingsShown, bool windowVisible);

// Every third tick of the first thirty, until the names are known.
bool zeroTierRetryDue(int launchTicks, bool namesKnown);

} // namespace Supervision
