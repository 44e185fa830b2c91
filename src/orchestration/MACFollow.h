#pragma once
// Following the show's network devices by MAC address, as plain decisions
// over one reading of the machine's ARP table: which definitions learn the
// MAC their device answers with, which move to the address their MAC shows
// up at after DHCP moved them, the rows that say so, whether a reading is
// worth taking at all, and the PTZOptics cameras the table shows. The part
// that reads the table, saves, reconciles and reloads calls these. Main
// thread; nothing here touches a socket or the show's file.
#include "devices/discovery/CameraDiscovery.h"
#include "model/MACFollowing.h"
#include "model/PTZDef.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class AppServices;
struct Settings;

namespace MACFollow {

// IPv4 address text → MAC in normal form, as the table reader gives it.
using Table = std::map<std::string, std::string>;
// The names of the device clients that answer right now.
using Reached = std::set<std::string>;

// A row names each followed kind by its word, `DeviceKindInfo::word`
// (model/DeviceKinds.h).

// A MAC learnt: "videohub 'Hub' is 02:00:00:00:00:07 at 10.0.0.7 — following
// it by MAC from now on" (the same whether following is on or off).
std::string learntRow(std::string_view label, std::string_view name, std::string_view mac, std::string_view ip);
// A device moved to `newAddress`; `alsoListed` are the table's other
// addresses of the MAC, in text order (the old one among them when the table
// still lists it there).
std::string movedRow(std::string_view label, std::string_view name, std::string_view mac, std::string_view oldIP,
                     std::string_view newAddress, const std::vector<std::string>& alsoListed);

// The table's addresses of each MAC, in text order, made on first asking:
// a pass where no silent device has a MAC to look for never makes it. Given
// the MACs a pass may look for, it indexes only those.
class AddressesOfMAC {
public:
    explicit AddressesOfMAC(const Table& table) : table_(table) {}
    AddressesOfMAC(const Table& table, std::set<std::string> wanted) : table_(table), wanted_(std::move(wanted)) {}
    const std::vector<std::string>& of(const std::string& mac);

private:
    const Table& table_;
    std::optional<std::set<std::string>> wanted_;
    std::optional<std::map<std::string, std::vector<std::string>>> byMAC_;
};

// The MAC a definition would be moved by: its own, when its address is IPv4,
// following is on and its client is silent.
template <MACFollowing D>
const std::string* macToFollow(const D& def, const Reached& reached) {
    if (!def.mac || !effFollowMAC(def) || !addressIsIPv4(def) || reached.contains(def.name)) return nullptr;
    return &*def.mac;
}

// One kind's list against one table. A definition whose address is IPv4
// learns the table's MAC for its address when it has none and its client
// answers; else, with a MAC, following on and its client silent, it moves
// to the first address in text order, other than its own, where the table
// lists exactly that MAC, keeping its ":port". Learn or move, never both; a
// stored MAC is never replaced. The rows of what changed are appended in
// list order; true when anything changed.
template <MACFollowing D>
bool follow(std::optional<std::vector<D>>& list, std::string_view label, const Table& table,
            const Reached& reached, AddressesOfMAC& addresses, std::vector<std::string>& rows) {
    if (!list) return false;
    bool changed = false;
    for (D& def : *list) {
        if (!addressIsIPv4(def)) continue;
        const std::string ip = ipOnly(def);
        const bool answers = reached.contains(def.name);
        if (!def.mac) {
            if (!answers) continue;
            const auto entry = table.find(ip);
            if (entry == table.end()) continue;
            def.mac = entry->second;
            rows.push_back(learntRow(label, def.name, entry->second, ip));
            changed = true;
            continue;
        }
        const std::string* mac = macToFollow(def, reached);
        if (!mac) continue;
        const std::vector<std::string>& listed = addresses.of(*mac);
        for (const std::string& address : listed) {
            if (address == ip) continue;
            std::vector<std::string> also;
            for (const std::string& other : listed)
                if (other != address) also.push_back(other);
            rows.push_back(movedRow(label, def.name, *def.mac, ip, address, also));
            def.host = moved(def, address);
            changed = true;
            break;
        }
    }
    return changed;
}

// Learning and moving over the followed kinds' lists, in `macFollowOrder`
// (cameras first, HELOs last). The rows in the order collected; empty when
// nothing changed.
std::vector<std::string> followAll(Settings& settings, const Table& table, const Reached& reached);

// A reading is worth taking for following when some definition of the
// followed kinds' lists has an IPv4 address and either no MAC yet or following on; a
// suspended one counts like any other.
bool passNeeded(const Settings& settings);

// The names of the clients that answer now (`DeviceClient::connected`), by
// the followed kinds' client maps in `macFollowOrder` (GPIO boxes are never
// asked).
Reached reached(const AppServices& app);

// The PTZOptics cameras of the table not at a PTZ definition's address, in
// text order of address: one already in `discovered` at that host has its
// MAC refreshed; any other is appended, and its row returned. `touched`
// says whether any entry was refreshed or added.
struct PTZNotes {
    std::vector<std::string> rows;
    bool touched = false;
};
PTZNotes notePTZCameras(const Table& table, const std::optional<std::vector<PTZDef>>& ptzCameras,
                        std::vector<CameraDiscovery::Found>& discovered);

}  // namespace MACFollow
