// When the sender sends: changes gathered for 5 ms and flushed three times,
// the 0.9 s refresh, universe discovery, the ArtPoll schedule, and the ends
// of the sACN streams. Everything here runs on the sender's queue.
#include "dmx/DMXSender.h"

#include "dmx/ArtNetWire.h"
#include "dmx/E131Packets.h"

void DMXSender::change(const std::string& net, const DMXTarget& target, int channel, std::uint8_t value) {
    if (didTerminate_) return;
    auto& buf = net == "sacn" ? sacnBuf_ : artBuf_;
    auto [it, _] = buf.try_emplace(target, Levels{});
    it->second[static_cast<std::size_t>(channel - 1)] = value;
    markDirty(net, target);
    startRefresh();
    startDiscovery();
    if (net == "artnet") startPolling();
}

void DMXSender::markDirty(const std::string& net, const DMXTarget& target) {
    dirty_.insert({net, target});
    if (flushPending_) return;
    // Everything that changes within the gathering time of the first change
    // (a cue setting many channels, or many universes) goes out together.
    flushPending_ = true;
    queue_->after(timing_.gather, [this] {
        flushPending_ = false;
        flush();
    });
}

void DMXSender::flush() {
    if (didTerminate_) {
        dirty_.clear();
        return;
    }
    std::vector<DirtyKey> keys(dirty_.begin(), dirty_.end());
    dirty_.clear();
    // Each send reads the levels when it runs and takes a new sequence
    // number, so a later change overtakes the repeats of an earlier one. The
    // repeats are timed from the flush, not from the end of the first send,
    // which takes a while with many universes.
    int now = 0;
    for (const auto delay : timing_.sends) {
        if (delay <= Duration::zero()) ++now;
        else queue_->after(delay, [this, keys] { sendDirty(keys); });
    }
    for (int i = 0; i < now; ++i) sendDirty(keys);
}

void DMXSender::sendDirty(const std::vector<DirtyKey>& keys) {
    if (didTerminate_ || !gateOpen_) return;
    for (const auto& key : keys) {
        if (key.net == "sacn") sendSACN(key.target, 0);
        else sendArt(key.target);
    }
}

void DMXSender::startRefresh() {
    if (refresh_ || !gateOpen_) return;
    refresh_ = queue_->repeating(timing_.refresh, [this] { refreshTick(); }, timing_.refresh);
}

void DMXSender::refreshTick() {
    // Not stopped when nothing changes: receivers drop a source they have
    // not heard for 2.5 s.
    for (const auto& [target, _] : artBuf_) sendArt(target);
    for (const auto& [target, _] : sacnBuf_) sendSACN(target, 0);
}

void DMXSender::startDiscovery() {
    if (discoveryTimer_ || !gateOpen_) return;
    discoveryTimer_ = queue_->repeating(timing_.discoveryEvery, [this] { discoveryTick(); }, timing_.discoveryFirst);
}

void DMXSender::discoveryTick() {
    std::map<std::string, std::vector<std::uint16_t>> byIface;
    for (const auto& [target, _] : sacnBuf_) byIface[target.iface].push_back(static_cast<std::uint16_t>(target.universe));
    // The buffer is ordered by interface, then universe: each list is ascending.
    for (const auto& [iface, universes] : byIface) sendDiscovery(iface, universes);
}

void DMXSender::startPolling() {
    if (pollTimer_) return;
    // Polls run whatever the gate: they keep the subscriptions fresh.
    pollTimer_ = queue_->repeating(timing_.pollEvery, [this] { pollTick(); }, timing_.pollFirst);
}

void DMXSender::pollTick() {
    expireSubscribers();
    std::set<std::string> ifaces;
    for (const auto& [target, _] : artBuf_)
        if (!sendingOff(artTxOff_, target.iface)) ifaces.insert(target.iface);
    for (const auto& iface : ifaces) {
        const auto to = broadcastAddress(iface);
        if (!to) continue;
        // A poll that fails is not reported: the next one comes in 3 s.
        if (sendTo4(ensureArtFD(iface), ArtNetWire::poll(), *to, ArtNetWire::port) == 0)
            ledger_.note(iface, TxKind::artPoll);
    }
}

void DMXSender::startExpiry() {
    if (expiryTimer_) return;
    // Nodes go when they stop answering, whether or not anything is sent to
    // them: the poll's clock starts only with the first Art-Net level.
    expiryTimer_ = queue_->repeating(timing_.subscriberSweep, [this] { expireSubscribers(); });
}

void DMXSender::expireSubscribers() {
    artSubs_.expire(platform::monoNow(), timing_.subscriberKeep);
    std::erase_if(warnedFull_, [&](const DMXTarget& t) { return !artSubs_.has(t); });
    if (artSubs_.empty()) expiryTimer_.reset();
}

void DMXSender::sayFoldedNews() {
    for (const auto& [target, ips] : foldedNews_) {
        if (ips.empty()) continue;
        std::string listed;
        constexpr std::size_t shown = 4;
        for (std::size_t i = 0; i < ips.size() && i < shown; ++i) listed += (i ? ", " : "") + ips[i];
        if (ips.size() > shown) listed += ", \u2026";
        say(onInfo_, "Art-Net universe " + std::to_string(target.universe) + " on " +
                         (target.iface.empty() ? std::string("the default route") : target.iface) + ": " +
                         std::to_string(ips.size()) + " more node" + (ips.size() == 1 ? "" : "s") +
                         " subscribed (" + listed + ")");
    }
    foldedNews_.clear();
}

std::set<std::string> DMXSender::sacnInterfaces() const {
    std::set<std::string> out;
    for (const auto& [target, _] : sacnBuf_) out.insert(target.iface);
    return out;
}

void DMXSender::closeGate() {
    refresh_.reset();
    discoveryTimer_.reset();
    for (const auto& [target, _] : sacnBuf_)
        for (int i = 0; i < 3; ++i) sendSACN(target, E131Packets::streamTerminated);
    // Receivers learn that this source offers nothing here any more. Art-Net
    // has no such packet: its levels simply stop. Polls and a pending flush
    // carry on; the flush finds the gate closed.
    for (const auto& iface : sacnInterfaces()) sendDiscovery(iface, {});
}

void DMXSender::endStreams() {
    for (const auto& [target, _] : sacnBuf_)
        for (int i = 0; i < 3; ++i) sendSACN(target, E131Packets::streamTerminated);
}
