#include "model/OSCArrivals.h"

#include <algorithm>

void OSCArrivals::record(const std::string& iface, const std::string& from, platform::MonoTime at) {
    if (iface.empty()) return;
    // Changed in place: every datagram passes here, and most come from a
    // sender already first in the list.
    Entry& e = byIface.try_emplace(iface, Entry{at, {}, 0}).first->second;
    e.last = at;
    e.count += 1;
    const auto known = std::find(e.from.begin(), e.from.end(), from);
    if (known != e.from.end()) {
        std::rotate(e.from.begin(), known, known + 1);
        return;
    }
    e.from.insert(e.from.begin(), from);
    if (e.from.size() > keepSenders) e.from.resize(keepSenders);  // least recently heard go first
}

std::optional<OSCArrivals::Entry> OSCArrivals::entry(const std::string& iface) const {
    auto it = byIface.find(iface);
    if (it == byIface.end()) return std::nullopt;
    return it->second;
}
