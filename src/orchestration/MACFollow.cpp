#include "orchestration/MACFollow.h"

#include "devices/show/EosClient.h"
#include "devices/show/GalaxyClient.h"
#include "devices/show/HeloClient.h"
#include "devices/video/CameraClient.h"
#include "devices/video/HyperDeckClient.h"
#include "devices/video/PTZClient.h"
#include "devices/video/VideohubClient.h"
#include "model/Settings.h"
#include "services/AppServices.h"

#include <algorithm>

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

const std::vector<std::string>& AddressesOfMAC::of(const std::string& mac) {
    if (!byMAC_) {
        byMAC_.emplace();
        // The table is ordered by address text, so each MAC's addresses
        // arrive in text order.
        for (const auto& [address, entryMAC] : table_) (*byMAC_)[entryMAC].push_back(address);
    }
    static const std::vector<std::string> none;
    const auto it = byMAC_->find(mac);
    return it == byMAC_->end() ? none : it->second;
}

std::vector<std::string> followAll(Settings& settings, const Table& table, const Reached& reached) {
    std::vector<std::string> rows;
    AddressesOfMAC addresses(table);
    follow(settings.cameras, cameraLabel, table, reached, addresses, rows);
    follow(settings.videohubs, videohubLabel, table, reached, addresses, rows);
    follow(settings.hyperdecks, hyperdeckLabel, table, reached, addresses, rows);
    follow(settings.galaxies, galaxyLabel, table, reached, addresses, rows);
    follow(settings.ptzCameras, ptzLabel, table, reached, addresses, rows);
    follow(settings.eosConsoles, eosLabel, table, reached, addresses, rows);
    follow(settings.helos, heloLabel, table, reached, addresses, rows);
    return rows;
}

namespace {

template <MACFollowing D>
bool macFollowWanted(const std::optional<std::vector<D>>& list) {
    if (!list) return false;
    for (const D& def : *list)
        if (addressIsIPv4(def) && (!def.mac || effFollowMAC(def))) return true;
    return false;
}

template <class Map, class Connected>
void macFollowAnswering(const Map& clients, Connected connected, Reached& out) {
    for (const auto& [name, client] : clients)
        if (client && connected(*client)) out.insert(name);
}

}  // namespace

bool passNeeded(const Settings& s) {
    return macFollowWanted(s.cameras) || macFollowWanted(s.videohubs) || macFollowWanted(s.hyperdecks) ||
           macFollowWanted(s.galaxies) || macFollowWanted(s.ptzCameras) || macFollowWanted(s.eosConsoles) ||
           macFollowWanted(s.helos);
}

Reached reached(const AppServices& app) {
    Reached out;
    macFollowAnswering(
        app.cameras, [](const CameraClient& c) { return c.state() == CameraClient::State::connected; }, out);
    macFollowAnswering(
        app.videohubs, [](const VideohubClient& c) { return c.state() == VideohubClient::State::connected; }, out);
    macFollowAnswering(
        app.hyperdecks,
        [](const HyperDeckClient& c) { return c.snapshot().state == HyperDeckClient::State::connected; }, out);
    macFollowAnswering(
        app.galaxies, [](const GalaxyClient& c) { return c.state() == GalaxyClient::State::connected; }, out);
    macFollowAnswering(
        app.ptzCameras, [](const PTZClient& c) { return c.snapshot().state == PTZClient::State::connected; }, out);
    macFollowAnswering(
        app.eosConsoles, [](const EosClient& c) { return c.snapshot().state == EosClient::State::connected; }, out);
    macFollowAnswering(
        app.helos, [](const HeloClient& c) { return c.snapshot().state == HeloClient::State::connected; }, out);
    return out;
}

PTZNotes notePTZCameras(const Table& table, const std::optional<std::vector<PTZDef>>& ptzCameras,
                        std::vector<CameraDiscovery::Found>& discovered) {
    PTZNotes notes;
    std::set<std::string> defined;
    if (ptzCameras)
        for (const PTZDef& def : *ptzCameras) defined.insert(ipOnly(def));
    for (const auto& entry : table) {
        const std::string& address = entry.first;
        const std::string& mac = entry.second;
        if (!CameraDiscovery::isPTZOpticsMAC(mac) || defined.contains(address)) continue;
        notes.touched = true;
        auto known = std::find_if(discovered.begin(), discovered.end(),
                                  [&](const CameraDiscovery::Found& f) { return f.host == address; });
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
