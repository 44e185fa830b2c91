// The silence watch: an sACN interface that has heard neither data nor
// discovery for a while first has its groups re-joined; if the silence goes
// on its sockets are closed and opened again, as switching the interface off
// and on would, at doubling intervals. A desk simply switched off stays
// silent for hours: the silence is said once, at the re-join, and once more
// when the interface is heard again; the rebinds in between say only their
// faults. Everything runs on the receive queue.
#include "dmx/DMXReceiver.h"

#include "dmx/DMXReceiverSockets.h"
#include "dmx/DMXReceiverTables.h"
#include "platform/Dispatch.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

std::chrono::milliseconds DMXReceiver::rejoinWindow(int attempts) const {
    const int n = std::clamp(attempts, 0, 8);
    return std::min(timing_.firstRejoinAfter * (1 << n), timing_.longestRejoinWindow);
}

void DMXReceiver::watchForSilence() {
    if (silenceTimer_) return;
    std::weak_ptr<int> alive = alive_;
    silenceTimer_ = queue_->repeating(
        timing_.silenceCheckEvery,
        [this, alive] {
            if (alive.lock()) checkSACNSilence();
        },
        timing_.silenceCheckEvery);
}

void DMXReceiver::checkSACNSilence(platform::MonoTime now) {
    if (config_.sacnUniverses.empty()) {
        rejoinAttempts_.clear();
        rejoinNextAt_.clear();
        silenceSaid_.clear();
        return;
    }
    const auto heardMap = presence();
    std::vector<std::string> keys;
    std::vector<std::optional<NetInterface>> toRebind;
    for (const auto& s : sacnSockets_) {
        std::string key(dmxrx::wireNameOf(s.iface));
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;  // spread sockets: one interface
        keys.push_back(key);
        if (config_.sacnWatched && !config_.sacnWatched->contains(key)) {
            rejoinAttempts_.erase(key);
            rejoinNextAt_.erase(key);
            silenceSaid_.erase(key);
            continue;
        }
        auto heard = platform::distantPastMono();
        if (const auto p = heardMap.find(std::string(dmxrx::nameOf(s.iface))); p != heardMap.end()) {
            if (p->second.lastSACN) heard = std::max(heard, *p->second.lastSACN);
            if (p->second.lastSACNAnnounce) heard = std::max(heard, *p->second.lastSACNAnnounce);
        }
        auto reference = heard;
        if (const auto o = socketOpenedAt_.find(key); o != socketOpenedAt_.end())
            reference = std::max(reference, o->second);
        const auto silentFor = std::chrono::duration_cast<std::chrono::milliseconds>(now - reference);
        if (heard > platform::distantPastMono() && now - heard < timing_.heardWithin) {
            rejoinAttempts_.erase(key);
            rejoinNextAt_.erase(key);
            if (const auto said = silenceSaid_.find(key); said != silenceSaid_.end()) {
                const auto lasted = std::chrono::duration_cast<std::chrono::seconds>(heard - said->second);
                report("system", "sACN: heard on " + key + " again after " +
                                     std::to_string(std::max<long long>(lasted.count(), 0)) + " s of silence");
                silenceSaid_.erase(said);
            }
            continue;
        }
        if (const auto next = rejoinNextAt_.find(key); next != rejoinNextAt_.end() && now < next->second) continue;
        const int attempts = rejoinAttempts_.contains(key) ? rejoinAttempts_[key] : 0;
        if (rejoinWindow(attempts) > silentFor) continue;
        rejoinAttempts_[key] = attempts + 1;
        rejoinNextAt_[key] = now + rejoinWindow(attempts + 1);
        if (attempts == 0) {
            rejoin(key, silentFor);
            silenceSaid_.emplace(key, reference);
        } else {
            toRebind.push_back(s.iface);
        }
    }
    for (const auto& iface : toRebind) rebindSACN(iface);
}

void DMXReceiver::rejoin(const std::string& key, std::chrono::milliseconds silentFor) {
    std::size_t count = 0;
    int error = 0;
    for (auto& s : sacnSockets_) {
        if (dmxrx::wireNameOf(s.iface) != key) continue;
        const std::string local = s.iface && !s.iface->ip.empty() ? s.iface->ip : "0.0.0.0";
        for (auto it = s.joined.begin(); it != s.joined.end();) {
            ip_mreq m{};
            ::inet_pton(AF_INET, it->c_str(), &m.imr_multiaddr);
            ::inet_pton(AF_INET, local.c_str(), &m.imr_interface);
            ::setsockopt(s.fd, IPPROTO_IP, IP_DROP_MEMBERSHIP, &m, sizeof m);
            if (::setsockopt(s.fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m) == 0) {
                ++count;
                ++it;
            } else {
                // Not held any more: the next configuration joins it again.
                error = errno;
                it = s.joined.erase(it);
            }
        }
    }
    if (error == 0)
        report("system", "sACN: nothing heard on " + key + " for " + std::to_string(silentFor.count() / 1000) +
                             " s — re-joined its " + std::to_string(count) + " multicast group(s)");
    else
        report("fault", "sACN: re-join FAILED on " + key + " (" + std::strerror(error) + ")");
}

void DMXReceiver::forgetLevels(const std::string& key) {
    // The next frame of each universe heard there is a first frame again.
    const auto w = tables_->wires.find(key);
    if (w == tables_->wires.end()) return;
    for (auto& [u, universe] : w->second.sacn) universe.hasLevels = false;
    for (auto& [u, universe] : w->second.art) universe.hasLevels = false;
}

void DMXReceiver::rebindSACN(const std::optional<NetInterface>& iface) {
    const std::string key(dmxrx::wireNameOf(iface));
    std::vector<int> fds;
    std::optional<NetInterface> socketIface;
    for (auto it = sacnSockets_.begin(); it != sacnSockets_.end();) {
        if (dmxrx::wireNameOf(it->iface) != key) {
            ++it;
            continue;
        }
        if (fds.empty()) socketIface = it->iface;
        fds.push_back(it->fd);
        it = sacnSockets_.erase(it);
    }
    if (fds.empty()) return;
    forgetLevels(key);
    for (int fd : fds) closeReader(fd);
    // Opened after this step, once the old readers have let go.
    std::weak_ptr<int> alive = alive_;
    const std::uint16_t port = config_.sacnPort;
    queue_->async([this, alive, port, socketIface] {
        if (alive.lock()) openSocket(port, socketIface, true, false, true);
    });
}
