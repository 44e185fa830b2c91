// sACN reception: universe discovery noted as presence; data packets of the
// declared universes arbitrated per interface and universe (highest priority
// wins, ties to the lowest CID), the winner's sequence checked and its levels
// taken into the frame. Drops are silent; the few reports are below.
#include "dmx/DMXReceiver.h"

#include "dmx/DMXOwnOutput.h"
#include "dmx/DMXReceiverTables.h"
#include "dmx/WireText.h"
#include "platform/Dispatch.h"

#include <algorithm>
#include <cstring>

namespace {

std::string cidText(const E131Packets::CID& cid, std::size_t bytes = 16) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes; ++i) {
        out.push_back(digits[cid[i] >> 4]);
        out.push_back(digits[cid[i] & 0x0F]);
    }
    return out;
}

// The winner among the current sources: the highest priority, and among
// those the smallest CID (byte order is the order of its hexadecimal text).
template <typename Source>
const Source* winnerOf(const std::vector<Source>& sources) {
    const Source* best = nullptr;
    for (const auto& s : sources) {
        if (!best || s.priority > best->priority || (s.priority == best->priority && s.cid < best->cid)) best = &s;
    }
    return best;
}

// Whether a universe's frame is to be given the winner as its source: it
// has no frame yet, or was last given another source or priority. Notes it
// as given.
template <typename Universe, typename Source>
bool newlyGiven(Universe& universe, int noIface, const Source& winner) {
    auto& given = universe.given[noIface];
    if (universe.frame[noIface] && given.set && given.priority == winner.priority && given.name == winner.name)
        return false;
    given = {true, winner.name, winner.priority};
    return true;
}

// The difference of two sequence numbers as a signed 8-bit number.
int seqDelta(std::uint8_t now, std::uint8_t before) { return static_cast<std::int8_t>(now - before); }

} // namespace

struct DMXReceiver::SACNPacket {
    const E131Packets::DataView& data;
    const std::optional<NetInterface>& iface;
    Tables::SACNUniverse& universe;
    Stamp now;
};

void DMXReceiver::handleSACN(View datagram, const std::optional<NetInterface>& iface, Stamp now) {
    if (datagram.size() < E131Packets::discoveryMinimum) return;
    // Our own output, heard back: not a source, and no sign of life either.
    if (own_ && E131Packets::carriesCID(datagram, own_->cid())) return;
    const std::string& name = dmxrx::nameOf(iface);

    if (auto listed = E131Packets::readDiscovery(datagram)) {
        for (std::uint16_t u : *listed) noteSACNPresence(name, u, true, now.mono);
        return;
    }
    const auto data = E131Packets::viewData(datagram);
    if (!data) return;
    const int u = data->universe;
    // Every valid data packet is presence, declared or not.
    noteSACNPresence(name, u, false, now.mono);
    if (!index_->sacnDeclared.test(data->universe)) return;

    auto& universe = tables_->wire(dmxrx::wireNameOf(iface)).sacn[data->universe];
    if (data->previewData) {
        if (!universe.previewWarned) {
            universe.previewWarned = true;
            report("dmx",
                   "sACN universe " + std::to_string(u) + ": preview-flagged data ignored (not for live output)");
        }
        return;
    }
    if (data->priority > E131Packets::maxPriority) {
        auto& warned = universe.prioWarned;
        if (std::find(warned.begin(), warned.end(), data->cid) == warned.end() &&
            tables_->prioRows < maxOnceOnlyRows) {
            warned.push_back(data->cid);
            ++tables_->prioRows;
            report("dmx", "sACN universe " + std::to_string(u) + ": source with invalid priority " +
                              std::to_string(data->priority) + " ignored");
        }
        return;
    }
    takeSACNData(SACNPacket{*data, iface, universe, now});
}

void DMXReceiver::takeSACNData(const SACNPacket& p) {
    using Source = Tables::Source;
    const auto& d = p.data;
    auto& universe = p.universe;
    auto& sources = universe.sources;
    const int u = d.universe;
    const std::string& name = dmxrx::nameOf(p.iface);

    if (universe.sampling && p.now.mono >= universe.samplingEnds)
        endSampling(p.iface, u, universe.samplingEnds, p.now);
    else if (!universe.hasLevels && !universe.sampling)
        startSampling(p);

    // The current sources: those heard within the timeout. A source that
    // leaves takes its sequence record with it.
    std::erase_if(sources, [&](const Source& s) { return p.now.mono - s.last >= sourceTimeout; });
    auto self = std::find_if(sources.begin(), sources.end(), [&](const Source& s) { return s.cid == d.cid; });

    if (d.streamTerminated) {
        if (self != sources.end()) sources.erase(self);
        self = sources.end();
    } else if (self == sources.end() && sources.size() >= maxSourcesPerUniverse) {
        // Past the cap a new source is not taken in until another leaves;
        // the others are still judged below.
    } else if (self == sources.end()) {
        Source s;
        s.cid = d.cid;
        std::copy(d.sourceNameField.begin(), d.sourceNameField.end(), s.nameField.begin());
        s.name = WireText::zeroEnded(d.sourceNameField);
        // Source identifiers can be forged by the thousand: the rows of a
        // universe's sources are folded, each kind on its own.
        report("dmx", "sACN universe " + std::to_string(u) + ": source “" + s.name + "” prio " +
                          std::to_string(d.priority),
               "sacn/source/" + wireKey(p.iface, u));
        sources.push_back(std::move(s));
        self = std::prev(sources.end());
    } else if (!std::equal(d.sourceNameField.begin(), d.sourceNameField.end(), self->nameField.begin())) {
        std::copy(d.sourceNameField.begin(), d.sourceNameField.end(), self->nameField.begin());
        self->name = WireText::zeroEnded(d.sourceNameField);
    }
    if (self != sources.end()) {
        self->priority = d.priority;
        self->last = p.now.mono;
    }

    const Source* winner = winnerOf(sources);
    const bool changed = winner ? (!universe.active || *universe.active != winner->cid) : universe.active.has_value();
    if (changed) {
        if (winner) {
            universe.active = winner->cid;
            report("dmx",
                   "sACN universe " + std::to_string(u) + " on " + std::string(dmxrx::wireNameOf(p.iface)) +
                       ": active source now " + cidText(winner->cid, 4) + "…",
                   stateFold + wireKey(p.iface, u));
        } else {
            universe.active.reset();
        }
    }
    Frame*& frame = universe.frame[p.iface ? 0 : 1];
    if (winner && !universe.sampling && newlyGiven(universe, p.iface ? 0 : 1, *winner))
        setSource(frame, dmxrx::sacnNet, u, name, winner->name, winner->priority);

    // A terminated stream's slots are never used, nor those of a source
    // left out past the cap.
    if (self == sources.end()) return;

    // Every current source's sequence record follows its packets; only the
    // winner's drops and gaps matter.
    auto& seq = self->seq;
    if (seq.held) {
        const int delta = seqDelta(d.sequenceNumber, seq.last);
        if (delta > -sequenceWindow && delta <= 0) return;  // repeated or late
        if (delta >= 2 && winner == &*self) addSeqGaps(frame, dmxrx::sacnNet, u, name, delta - 1);
    }
    seq.last = d.sequenceNumber;
    seq.held = true;
    if (winner != &*self) return;

    // Alternate START codes carry no levels, yet their sequence counted.
    if (d.startCode != 0 || d.slots.empty()) return;
    if (universe.sampling) {
        // Held for the end of the period; a new winner starts afresh.
        if (!universe.staged || universe.stagedFrom != self->cid) universe.levels = {};
        std::copy(d.slots.begin(), d.slots.end(), universe.levels.begin());
        universe.staged = true;
        universe.stagedFrom = self->cid;
        return;
    }
    const Levels old = universe.levels;
    std::copy(d.slots.begin(), d.slots.end(), universe.levels.begin());
    const auto watched = index_->watchedOf(true, u);
    if (!universe.hasLevels) {
        universe.hasLevels = true;
        takeBaseline(frame, dmxrx::sacnNet, u, universe.levels, name, watched, p.now);
    } else {
        takeDiff(frame, dmxrx::sacnNet, u, old, universe.levels, name, watched, p.now);
    }
}

std::optional<platform::MonoTime> DMXReceiver::listeningSince(std::string_view ifaceKey, int universe) const {
    std::optional<platform::MonoTime> since;
    if (const auto it = socketOpenedAt_.find(ifaceKey); it != socketOpenedAt_.end()) since = it->second;
    if (!since) return since;  // no socket: nothing began to listen
    if (const auto it = universeListenSince_.find(universe); it != universeListenSince_.end())
        since = std::max(*since, it->second);
    return since;
}

void DMXReceiver::noteListening(const std::string& ifaceKey, platform::MonoTime since) {
    socketOpenedAt_[ifaceKey] = since;
}

void DMXReceiver::startSampling(const SACNPacket& p) {
    const int u = p.data.universe;
    const auto since = listeningSince(dmxrx::wireNameOf(p.iface), u);
    if (!since) return;
    const auto ends = *since + timing_.samplingPeriod;
    if (p.now.mono >= ends) return;
    auto& universe = p.universe;
    universe.sampling = true;
    universe.samplingEnds = ends;
    universe.staged = false;
    if (!queue_) return;  // no queue runs the timer: the first packet after the period ends it
    std::weak_ptr<int> alive = alive_;
    queue_->after(ends - p.now.mono, [this, alive, iface = p.iface, u, ends] {
                      if (alive.lock()) endSampling(iface, u, ends, Stamp::current());
                  });
}

void DMXReceiver::endSampling(const std::optional<NetInterface>& iface, int u, platform::MonoTime ends, Stamp now) {
    const auto wire = tables_->wires.find(dmxrx::wireNameOf(iface));
    if (wire == tables_->wires.end()) return;
    const auto found = wire->second.sacn.find(static_cast<std::uint16_t>(u));
    if (found == wire->second.sacn.end()) return;
    auto& universe = found->second;
    if (!universe.sampling || universe.samplingEnds != ends) return;
    universe.sampling = false;

    const auto& sources = universe.sources;
    const auto winner = std::find_if(sources.begin(), sources.end(), [&](const Tables::Source& s) {
        return universe.active && s.cid == *universe.active;
    });
    const bool taken = universe.staged && winner != sources.end() && winner->cid == universe.stagedFrom;
    universe.staged = false;
    if (!taken) {
        // The winner has sent no levels yet: its next packet is the first frame.
        universe.levels = {};
        return;
    }
    const std::string& name = dmxrx::nameOf(iface);
    Frame*& frame = universe.frame[iface ? 0 : 1];
    if (newlyGiven(universe, iface ? 0 : 1, *winner))
        setSource(frame, dmxrx::sacnNet, u, name, winner->name, winner->priority);
    report("dmx", "sACN universe " + std::to_string(u) + " on " + std::string(dmxrx::wireNameOf(iface)) +
                      ": first frame from “" + winner->name + "” prio " + std::to_string(winner->priority));
    universe.hasLevels = true;
    takeBaseline(frame, dmxrx::sacnNet, u, universe.levels, name, index_->watchedOf(true, u), now);
}
