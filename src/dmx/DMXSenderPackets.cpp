// What the sender puts on the wire: E1.31 data and discovery packets and
// ArtDmx, each counted in the ledger once the socket took it, and the one
// send-error line per 10 s. Everything here runs on the sender's queue.
#include "dmx/DMXSender.h"

#include "dmx/ArtNetPackets.h"
#include "dmx/ArtNetWire.h"
#include "dmx/E131Packets.h"

#include <cerrno>
#include <cstring>

namespace {

// The system's reasons for a failed send, in the operator's words; the rare
// others in the system's own.
std::string sendErrorWords(int error) {
    switch (error) {
    case ENETUNREACH: return "no route to the network";
    case EHOSTUNREACH: return "no route to the host";
    case ENETDOWN: return "the network is down";
    case ENODEV:
    case ENXIO: return "the interface is gone";
    case EADDRNOTAVAIL: return "the address is not available on this machine";
    case ENOBUFS:
    case EAGAIN: return "the send queue is full";
    case EPERM: return "refused by this machine's firewall";
    case EACCES: return "not permitted";
    case EMSGSIZE: return "the packet is too large for the interface";
    default: return std::strerror(error);
    }
}

} // namespace

bool DMXSender::sendingOff(const std::set<std::string>& off, const std::string& iface) const {
    if (off.contains(iface)) return true;
    return !iface.empty() && !ifaces_.contains(iface) && off.contains(std::string());
}

void DMXSender::sendSACN(const DMXTarget& target, std::uint8_t options) {
    const auto buf = sacnBuf_.find(target);
    if (buf == sacnBuf_.end() || sendingOff(sacnTxOff_, target.iface)) return;
    if (!useIPv4_ && !useIPv6_) {
        if (!warnedNoIPVersion_) {
            warnedNoIPVersion_ = true;
            say(onLog_, "sACN is off for both IPv4 and IPv6 (Settings) \u2014 sACN levels are set but nothing is sent");
        }
        return;
    }
    const auto last = sacnSeq_.find(target);
    // 1 first, then on round: 255 is followed by 0.
    const std::uint8_t seq = last == sacnSeq_.end() ? 1 : static_cast<std::uint8_t>(last->second + 1);
    sacnSeq_[target] = seq;

    E131Packets::DataFields fields;
    fields.cid = cid_;
    fields.sourceName = sourceNameBytes_;
    fields.priority = priority_;
    fields.sequenceNumber = seq;
    fields.options = options;
    fields.universe = static_cast<std::uint16_t>(target.universe);
    const auto bytes = E131Packets::data(fields, buf->second);
    const char* kind = options < E131Packets::streamTerminated ? TxKind::sacnLevels : TxKind::sacnTerminated;

    if (useIPv4_) {
        const int fd = ensureSacnFD(target.iface);
        const int err = fd < 0 ? errno : sendTo4(fd, bytes, ArtNetWire::sacn4Group(target.universe), E131Packets::port);
        if (err == 0) ledger_.note(target.iface, kind);
        else reportSendError("sACN", err);
    }
    if (useIPv6_) {
        const int fd = ensureSacn6FD(target.iface);
        const int err = fd < 0 ? errno : sendTo6(fd, bytes, target.universe);
        if (err == 0) ledger_.note(target.iface, kind);
        else if (err == EHOSTUNREACH || err == ENETUNREACH)
            reportSendError("sACN IPv6: no route (is IPv6 configured on this interface?)", err);
        else reportSendError("sACN IPv6", err);
    }
}

void DMXSender::sendArt(const DMXTarget& target) {
    const auto buf = artBuf_.find(target);
    if (buf == artBuf_.end() || sendingOff(artTxOff_, target.iface)) return;
    const auto last = artSeq_.find(target);
    // 1 to 255, then 1 again: 0 would tell a receiver not to check the order.
    const std::uint8_t seq = last == artSeq_.end() || last->second == 255 ? 1 : static_cast<std::uint8_t>(last->second + 1);
    artSeq_[target] = seq;
    const auto bytes = ArtNetPackets::dmx(seq, static_cast<std::uint16_t>(target.universe), buf->second);
    const int fd = ensureArtFD(target.iface);
    const int openError = fd < 0 ? errno : 0;

    const auto nodes = artSubs_.nodes(target);
    if (!nodes.empty()) {
        for (const auto& ip : nodes) {
            const int err = fd < 0 ? openError : sendTo4(fd, bytes, ip, ArtNetWire::port);
            if (err == 0) ledger_.note(target.iface, TxKind::artDmxLevels);
            else reportSendError("Art-Net", err);
        }
        warnedNoSubs_.erase(target);
        return;
    }
    if (!legacyBroadcast_) {
        // Said once per universe until a node subscribes and later goes.
        if (warnedNoSubs_.insert(target).second)
            say(onLog_, "Art-Net universe " + std::to_string(target.universe) +
                            (target.iface.empty() ? std::string() : " on " + target.iface) +
                            ": no node has subscribed \u2014 nothing sent (enable legacy broadcast in Settings for "
                            "gear that never answers ArtPoll)");
        return;
    }
    const auto to = broadcastAddress(target.iface);
    if (!to) {
        reportSendError("Art-Net: no interface to broadcast on", 0);
        return;
    }
    const int err = fd < 0 ? openError : sendTo4(fd, bytes, *to, ArtNetWire::port);
    if (err == 0) ledger_.note(target.iface, TxKind::artDmxLevels);
    else reportSendError("Art-Net", err);
}

void DMXSender::sendDiscovery(const std::string& iface, const std::vector<std::uint16_t>& universes) {
    if (sendingOff(sacnTxOff_, iface)) return;
    const auto bytes = E131Packets::discovery(cid_, sourceNameBytes_, universes);
    // Failures are not reported: the next announcement comes in 10 s, and
    // the data packets' own failures are.
    if (useIPv4_) {
        const int fd = ensureSacnFD(iface);
        if (fd >= 0 && sendTo4(fd, bytes, ArtNetWire::sacn4Group(E131Packets::discoveryUniverse), E131Packets::port) == 0)
            ledger_.note(iface, TxKind::sacnDiscovery);
    }
    if (useIPv6_) {
        const int fd = ensureSacn6FD(iface);
        if (fd >= 0 && sendTo6(fd, bytes, E131Packets::discoveryUniverse) == 0) ledger_.note(iface, TxKind::sacnDiscovery);
    }
}

void DMXSender::reportSendError(const std::string& text, int error) {
    // One line per 10 s for every kind together: a dead interface refreshed
    // every 0.9 s gives one line, not hundreds.
    const auto now = platform::monoNow();
    if (lastSendErrAt_ && now - *lastSendErrAt_ <= timing_.sendErrorEvery) return;
    lastSendErrAt_ = now;
    // Without a system error the text says it all.
    say(onLog_, error == 0 ? text + " \u2014 nothing sent" : text + " send failed: " + sendErrorWords(error));
}

void DMXSender::say(const Callback& to, const std::string& text) const {
    if (to) to(text);
}
