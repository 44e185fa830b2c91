/*
 * Decides which definitions learn a MAC or move to a new address, from one ARP table and the names
 * of the clients that answer. passNeeded tells whether a reading is worth taking, and reached
 * supplies the names followAll works with. followAll goes over the lists twice: first to collect
 * the MACs of silent definitions, then to let follow change the definitions with an index limited
 * to those MACs. notePTZCameras uses the table separately and changes the list of discovered
 * devices, not the settings.
 */
#include "orchestration/MACFollow.h"

#include "model/Settings.h"
#include "orchestration/DeviceKindClients.h"

#include <algorithm>
#include <type_traits>

namespace MACFollow {

std::string learntRow(std::string_view label, std::string_view name, std::string_view mac, std::string_view ip) {
    std::string row(label);
    row += " '";
    row += name;
    row += "' is ";
    row += mac;
    row += " at ";
    row += ip;
    row += " \u2014 following it by MAC from now on";
    return row;
}

std::string movedRow(std::string_view label, std::string_view name, std::string_view mac, std::string_view oldIP,
                     std::string_view newAddress, const std::vector<std::string>& alsoListed) {
    std::string row(label);
    row += " '";
    row += name;
    row += "' (";
    row += mac;
    row += ") is not answering at ";
    row += oldIP;
    row += " and that MAC is now at ";
    row += newAddress;
    row += " \u2014 following it";
    if (!alsoListed.empty()) {
        row += " (also listed at ";
        for (std::size_t i = 0; i < alsoListed.size(); ++i) {
            if (i > 0) row += ", ";
            row += alsoListed[i];
        }
        row += ")";
    }
    return row;
}

// The index is built once and then reused, so the table must outlive this object and stay
// unchanged while it is in use. Later calls don't alter the index, so references returned earlier
// stay valid.
const std::vector<std::string>& AddressesOfMAC::of(const std::string& mac) {
    if (!byMAC_) {
        byMAC_.emplace();
        // The table is ordered by address text, so each MAC's addresses
        // arrive in text order.
        for (const auto& [address, entryMAC] : table_)
            if (!wanted_ || wanted_->contains(entryMAC)) (*byMAC_)[entryMAC].push_back(address);
    }
    // Static, because the function returns a reference even for a MAC without addresses.
    static const std::vector<std::string> none;
    const auto it = byMAC_->find(mac);
    return it == byMAC_->end() ? none : it->second;
}

namespace {

// Hands each followed kind's list in the show, in `macFollowOrder`, to
// `use` with the kind's word for rows.
template <class S, class Use>
void macFollowLists(S& settings, Use use) {
    // S is deduced with its constness, so the same walk serves followAll, which changes the lists,
    // and passNeeded, which only reads them.
    for (const DeviceKind kind : macFollowOrder)
        withDeviceList(settings, kind, [&use, kind](auto& list) {
            using Def = typename std::remove_cvref_t<decltype(list)>::value_type::value_type;
            // The lambda is compiled for list types that can't be followed too; `if constexpr`
            // keeps `use` from being instantiated for those.
            if constexpr (MACFollowing<Def>) use(list, deviceKindInfo(kind).word);
        });
}

// Asks macToFollow, the same test follow uses before it moves a definition, so the index covers
// each MAC that follow looks up.
template <MACFollowing D>
void macFollowWanted(const std::optional<std::vector<D>>& list, const Reached& reached,
                     std::set<std::string>& wanted) {
    if (!list) return;
    for (const D& def : *list)
        if (const std::string* mac = macToFollow(def, reached)) wanted.insert(*mac);
}

}  // namespace

std::vector<std::string> followAll(Settings& settings, const Table& table, const Reached& reached) {
    std::vector<std::string> rows;
    // Learning never adds a MAC to look for in the same pass: a definition
    // learns or moves, never both.
    std::set<std::string> wanted;
    // This pass must finish before the next one starts, since the index takes over the complete
    // set.
    macFollowLists(settings, [&](const auto& list, std::string_view) { macFollowWanted(list, reached, wanted); });
    AddressesOfMAC addresses(table, std::move(wanted));
    macFollowLists(settings, [&](auto& list, std::string_view label) {
        follow(list, label, table, reached, addresses, rows);
    });
    return rows;
}

namespace {

template <MACFollowing D>
bool macFollowNeeded(const std::optional<std::vector<D>>& list) {
    if (!list) return false;
    // A missing MAC counts even when following is off, because learning doesn't depend on that
    // setting.
    for (const D& def : *list)
        if (addressIsIPv4(def) && (!def.mac || effFollowMAC(def))) return true;
    return false;
}

// Six groups of two lower-case hexadecimal digits joined by ":".
bool macFollowNormal(std::string_view mac) {
    // Six pairs and five colons make 17 characters; the colons stand at 2, 5, 8, 11 and 14, where
    // i % 3 is 2.
    if (mac.size() != 17) return false;
    for (std::size_t i = 0; i < mac.size(); ++i) {
        const char c = mac[i];
        if (i % 3 == 2 ? c != ':' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

bool passNeeded(const Settings& s) {
    bool needed = false;
    // Once one list needs a pass, the `||` skips scanning the remaining ones.
    macFollowLists(s, [&needed](const auto& list, std::string_view) { needed = needed || macFollowNeeded(list); });
    return needed;
}

Reached reached(const AppServices& app) {
    Reached out;
    for (const DeviceKind kind : macFollowOrder)
        forEachClient(app, kind, [&out](const std::string& name, const DeviceClient& client) {
            if (client.connected()) out.insert(name);
        });
    return out;
}

PTZNotes notePTZCameras(const Table& table, const std::optional<std::vector<PTZDef>>& ptzCameras,
                        std::vector<CameraDiscovery::Found>& discovered) {
    PTZNotes notes;
    std::set<std::string> defined;
    if (ptzCameras)
        for (const PTZDef& def : *ptzCameras) defined.insert(ipOnly(def));
    // The maker goes by the first three octets: in the table's normal form
    // the first eight characters, asked once per pass for each.
    std::map<std::string_view, bool> ptzPrefix;
    // The cache keys are views into the MAC strings passed in, so these must outlive the map; here
    // they are the table's own values.
    auto isPTZ = [&ptzPrefix](const std::string& mac) {
        // Outside the normal form the first eight characters need not be three octets, so such a
        // MAC is asked about directly and not cached.
        if (!macFollowNormal(mac)) return CameraDiscovery::isPTZOpticsMAC(mac);
        const auto [it, added] = ptzPrefix.try_emplace(std::string_view(mac).substr(0, 8), false);
        if (added) it->second = CameraDiscovery::isPTZOpticsMAC(mac);
        return it->second;
    };
    for (const auto& entry : table) {
        const std::string& address = entry.first;
        const std::string& mac = entry.second;
        if (!isPTZ(mac) || defined.contains(address)) continue;
        // Set even when the refreshed MAC equals the one already held.
        notes.touched = true;
        auto known = std::find_if(discovered.begin(), discovered.end(),
                                  [&](const CameraDiscovery::Found& f) { return f.host == address; });
        // A known device only has its MAC refreshed, without a row, so repeated passes don't
        // announce it again while it stays in the list.
        if (known != discovered.end()) {
            known->mac = mac;
            continue;
        }
        CameraDiscovery::Found found;
        found.host = address;
        found.model = "PTZOptics camera";
        found.isCamera = false;
        found.via = "ARP";
        found.mac = mac;
        discovered.push_back(std::move(found));
        notes.rows.push_back("found a PTZOptics camera at " + address + " (" + mac +
                             ") \u2014 in the found list, not added");
    }
    return notes;
}

}  // namespace MACFollow
