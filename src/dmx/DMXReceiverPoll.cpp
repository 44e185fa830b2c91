// Art-Net discovery: answering ArtPoll so that controllers which unicast
// send the show's universes here, and passing on the nodes whose
// ArtPollReply offers a universe, so that our own output reaches them.
#include "dmx/DMXReceiver.h"

#include "dmx/ArtNetPackets.h"
#include "dmx/ArtNetWire.h"
#include "dmx/DMXReceiverTables.h"

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

struct Run {
    std::uint16_t group = 0;
    std::vector<std::uint16_t> universes;
};

// The declared universes as replies: grouped by universe >> 4 in ascending
// order, each group cut into runs of up to four ports. A universe beyond
// the 15-bit Port-Address cannot be offered. Nothing declared: one reply
// without ports.
std::vector<Run> runsOf(const std::set<int>& declared) {
    std::vector<Run> runs;
    for (int u : declared) {
        if (u < 0 || u > ArtNetPackets::lastUniverse) continue;
        const auto group = static_cast<std::uint16_t>(u >> 4);
        if (runs.empty() || runs.back().group != group || runs.back().universes.size() == 4)
            runs.push_back({group, {}});
        runs.back().universes.push_back(static_cast<std::uint16_t>(u));
    }
    if (runs.empty()) runs.push_back({});
    return runs;
}

} // namespace

void DMXReceiver::replyToArtPoll(const std::string& to, int fd, const std::optional<NetInterface>& iface,
                                 platform::MonoTime now) {
    auto& answeredAt = tables_->pollAnsweredAt;
    if (const auto last = answeredAt.find(to); last != answeredAt.end()) {
        if (now - last->second < pollAnswerEvery) return;
        last->second = now;
    } else {
        if (answeredAt.size() >= maxPollersHeld)
            std::erase_if(answeredAt, [&](const auto& a) { return now - a.second >= pollAnswerEvery; });
        if (answeredAt.size() >= maxPollersHeld) return;
        answeredAt.emplace(to, now);
    }
    const std::string& name = dmxrx::nameOf(iface);
    sockaddr_in dest{};
    dest.sin_family = AF_INET;
    dest.sin_port = htons(ArtNetWire::port);
    const bool addressed = ::inet_pton(AF_INET, to.c_str(), &dest.sin_addr) == 1;

    // BindIndex numbers the replies of one answer in one byte: an answer
    // that would need more carries the first 255.
    const auto runs = runsOf(config_.artUniverses);
    const std::size_t count = std::min<std::size_t>(runs.size(), maxPollReplies);
    for (std::size_t r = 0; r < count && addressed; ++r) {
        const auto reply = ArtNetPackets::pollReply(iface ? iface->ip : std::string(), runs[r].group,
                                                    runs[r].universes, static_cast<std::uint8_t>(r + 1));
        if (!reply) continue;
        const auto sent = ::sendto(fd, reply->data(), reply->size(), MSG_NOSIGNAL,
                                   reinterpret_cast<const sockaddr*>(&dest), sizeof dest);
        if (sent == static_cast<ssize_t>(reply->size())) ledger_.note(name, TxKind::artPollReply);
    }

    auto& answered = tables_->pollAnswered;
    if (!answered.contains(to) && answered.size() < maxOnceOnlyRows) {
        answered.insert(to);
        report("dmx", "Art-Net: answered ArtPoll from " + to + " — Parlane is now discoverable");
    }
}

void DMXReceiver::takePollReply(View datagram, const std::string& from, const std::string& ifaceName,
                                platform::MonoTime now) {
    const auto reply = ArtNetPackets::readPollReply(datagram);
    if (!reply) return;
    // Our own answer, heard back.
    if (reply->shortName == ArtNetPackets::shortName && localIPs_.contains(from)) return;
    for (std::uint16_t u : reply->outputs)
        if (admitSubscriber(ifaceName, u, from, now) && onArtSubscriber) onArtSubscriber(u, from);
}

bool DMXReceiver::admitSubscriber(const std::string& ifaceName, int universe, const std::string& ip,
                                  platform::MonoTime now) {
    auto& all = tables_->subscribers;
    auto table = all.find(ifaceName);
    if (table == all.end()) table = all.emplace(ifaceName, Tables::Subscribers{}).first;
    auto& subs = table->second;
    const auto stale = [&](const Tables::Node& n) { return now - n.last >= subscriberHold; };
    const auto key = static_cast<std::uint16_t>(universe);

    auto& nodes = subs.byUniverse[key];
    auto known = std::find_if(nodes.begin(), nodes.end(), [&](const Tables::Node& n) { return n.ip == ip; });
    if (known != nodes.end()) {
        known->last = now;
        return true;
    }
    // A node not heard for the hold time is no longer subscribed anywhere:
    // its place can go to another.
    subs.rows -= static_cast<std::size_t>(std::erase_if(nodes, stale));
    if (subs.rows >= maxSubscribersPerIface) {
        for (auto it = subs.byUniverse.begin(); it != subs.byUniverse.end();) {
            subs.rows -= static_cast<std::size_t>(std::erase_if(it->second, stale));
            it = it->second.empty() && it->first != key ? subs.byUniverse.erase(it) : std::next(it);
        }
    }
    if (nodes.size() >= maxSubscribersPerUniverse || subs.rows >= maxSubscribersPerIface) {
        if (nodes.empty()) subs.byUniverse.erase(key);
        return false;
    }
    nodes.push_back({ip, now});
    ++subs.rows;
    return true;
}
