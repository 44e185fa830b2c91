// Art-Net reception: ArtDmx of a declared universe from its owner (the first
// sender on an interface, until it has been silent for the hold time), with
// the sequence rule, into the frame; ArtDmx of other universes kept only as
// frames for the operator to see; ArtPoll answered; ArtPollReply ports passed
// on as subscribers. Drops are silent unless a report is named.
#include "dmx/DMXReceiver.h"

#include "dmx/ArtNetPackets.h"
#include "dmx/DMXReceiverTables.h"

#include <algorithm>

struct DMXReceiver::ArtPacket {
    std::uint16_t universe;
    std::uint8_t sequence;
    View slots;
    const std::string& from;
    const std::optional<NetInterface>& iface;
    Stamp now;
};

void DMXReceiver::handleArtNet(View datagram, const std::string& from, int fd,
                               const std::optional<NetInterface>& iface, Stamp now) {
    const auto op = ArtNetPackets::opCode(datagram);
    if (!op) return;
    switch (*op) {
    case ArtNetPackets::OpCode::poll: replyToArtPoll(from, fd, iface, now.mono); return;
    case ArtNetPackets::OpCode::pollReply: takePollReply(datagram, from, dmxrx::nameOf(iface), now.mono); return;
    case ArtNetPackets::OpCode::dmx: break;
    }
    const auto dmx = ArtNetPackets::viewDmx(datagram);
    if (!dmx) return;
    notePresence(dmxrx::nameOf(iface), dmx->universe, from, now.mono);
    if (!dmx->slots) return;
    const ArtPacket p{dmx->universe, dmx->sequence, *dmx->slots, from, iface, now};
    if (index_->artDeclared.test(dmx->universe)) takeArtDmx(p);
    else takeObservedOnly(p);
}

void DMXReceiver::takeObservedOnly(const ArtPacket& p) {
    if (p.slots.empty()) return;
    const std::string& name = dmxrx::nameOf(p.iface);
    Levels levels{};
    std::copy(p.slots.begin(), p.slots.end(), levels.begin());

    auto& observed = tables_->observed;
    auto table = observed.find(name);
    if (table == observed.end()) table = observed.emplace(name, Tables::Observed{}).first;
    auto& known = table->second;

    std::lock_guard l(frameLock_);
    auto cached = known.frames.find(p.universe);
    Frame* f = cached == known.frames.end() ? nullptr : cached->second;
    const bool existed = f || frames_.contains(FrameKey{dmxrx::artNet, p.universe, name});
    if (!f) {
        // A frame made before (while the universe was declared) costs
        // nothing new; past the cap no further frame is made.
        if (!existed && known.made >= maxObservedOnlyPerIface) return;
        if (!existed) ++known.made;
        frameAt(f, dmxrx::artNet, p.universe, name);
        known.frames.emplace(p.universe, f);
    }
    if (existed) stampChanges(*f, f->levels, levels, referenceSeconds(p.now.wall));
    f->levels = levels;
    f->lastFrame = p.now.mono;
    ++f->frames;
}

void DMXReceiver::takeArtDmx(const ArtPacket& p) {
    const int u = p.universe;
    const std::string& name = dmxrx::nameOf(p.iface);
    auto& universe = tables_->wire(dmxrx::wireNameOf(p.iface)).art[p.universe];

    if (universe.owned && universe.owner != p.from) {
        const std::string on = "Art-Net universe " + std::to_string(u) + " on " +
                               std::string(dmxrx::wireNameOf(p.iface)) + ": ";
        if (p.now.mono - universe.ownerLast < artOwnerHold) {
            if (!universe.conflictWarned) {
                universe.conflictWarned = true;
                report("fault", on + "a second source (" + p.from + ") is transmitting — ignoring it; " +
                                    universe.owner + " owns this universe");
            }
            return;
        }
        report("dmx", on + universe.owner + " stopped — " + p.from + " has it now");
        universe.conflictWarned = false;
        // The new owner counts on its own: judged against the old owner's
        // numbers it would lose packets just as the old one died.
        universe.seq[0] = {};
        universe.seq[1] = {};
    }
    universe.owned = true;
    if (universe.owner != p.from) universe.owner = p.from;
    universe.ownerLast = p.now.mono;

    const std::size_t noIface = p.iface ? 0 : 1;
    Frame*& frame = universe.frame[noIface];
    auto& seq = universe.seq[noIface];
    // Sequence 0, sent or held, means the sender does not count.
    if (p.sequence != 0 && seq.held && seq.last != 0) {
        const int delta = static_cast<std::int8_t>(p.sequence - seq.last);
        if (delta > -sequenceWindow && delta <= 0) return;  // repeated or late
        // Senders skip 0, so counting past 255 leaves out one number: 255
        // followed by 1 is the next packet.
        const int missed = delta - 1 - (p.sequence < seq.last ? 1 : 0);
        if (missed > 0) addSeqGaps(frame, dmxrx::artNet, u, name, missed);
    }
    seq.last = p.sequence;
    seq.held = true;

    // A Length of 0 changes no slot yet still counts as a frame.
    const Levels old = universe.levels;
    std::copy(p.slots.begin(), p.slots.end(), universe.levels.begin());
    if (!universe.announced) {
        universe.announced = true;
        report("dmx", "Art-Net universe " + std::to_string(u) + " on " + std::string(dmxrx::wireNameOf(p.iface)) +
                          ": first frame");
    }
    const auto watched = index_->watchedOf(false, u);
    if (!universe.hasLevels) {
        universe.hasLevels = true;
        takeBaseline(frame, dmxrx::artNet, u, universe.levels, name, watched, p.now);
    } else {
        takeDiff(frame, dmxrx::artNet, u, old, universe.levels, name, watched, p.now);
    }
}
