#include "model/OSCArrivals.h"

#include <algorithm>

void OSCArrivals::record(const std::string& iface, const std::string& from, platform::MonoTime at) {
    if (iface.empty()) return;
    auto it = byIface.find(iface);
    Entry e = it != byIface.end() ? it->second : Entry{at, {}, 0};
    e.last = at;
    e.count += 1;
    e.from.erase(std::remove(e.from.begin(), e.from.end(), from), e.from.end());
    e.from.insert(e.from.begin(), from);
    if (e.from.size() > keepSenders) e.from.resize(keepSenders);  // least recently heard go first
    byIface[iface] = std::move(e);
}

std::optional<OSCArrivals::Entry> OSCArrivals::entry(const std::string& iface) const {
    auto it = byIface.find(iface);
    if (it == byIface.end()) return std::nullopt;
    return it->second;
}
