// The DMX receiver's and sender's callbacks, and the once-a-second camera
// loss timer. The callbacks run on the receiver's and sender's own queues:
// there they copy their arguments and hop to the main queue, where the work
// happens; the level changes, first frames and notes of the receiver wait in
// one line that a hop at a time takes a bounded share of, in order, so rows
// and level changes keep their order.
#include "engine/DMXInput.h"

#include "engine/DMXChangeHops.h"
#include "engine/DMXSlotIndex.h"
#include "model/DMXNet.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs the body on the main queue unless the application is gone by then.
void onMain(const platform::QueuePtr& main, const std::weak_ptr<void>& alive, std::function<void()> body) {
    main->async([alive, body = std::move(body)] {
        if (alive.expired()) return;
        body();
    });
}

// The index of the show's aliases the level changes are read with, kept
// from burst to burst and made again only when the aliases or their pins
// differ from the copies it was made of: a burst is often only a few
// changes, and making the index reads every alias. Main queue only.
class DMXSlotsKept {
public:
    const DMXSlotIndex& current(const std::vector<DMXAlias>& aliases, const std::map<std::string, std::string>& pins) {
        if (!index_ || aliases != aliases_ || pins != pins_) {
            index_.reset();
            aliases_ = aliases;
            pins_ = pins;
            index_.emplace(aliases_, pins_);
        }
        return *index_;
    }

private:
    std::vector<DMXAlias> aliases_;
    std::map<std::string, std::string> pins_;
    std::optional<DMXSlotIndex> index_;  // points into the copies above
};

}  // namespace

DMXInput::~DMXInput() { cameraLossTimer.reset(); }

void DMXInput::wireDMXReceiver() {
    const platform::QueuePtr main = platform::DispatchQueue::main();
    const std::weak_ptr<void> alive = lifetime();

    cameraLossTimer = main->repeating(std::chrono::seconds(1), [this, alive] {
        if (alive.expired()) return;
        checkCameraDMXLoss();
        closeSettlingWindow();
    });

    // Every change of a watched channel the sieve hands on waits in one line
    // for the main queue; one hop at a time is queued for it.
    const auto hops = std::make_shared<DMXChangeHops>();
    const auto slots = std::make_shared<DMXSlotsKept>();
    // Whatever moves the router's edges but a change handed on makes the
    // sieve hand on each channel's next change.
    router.beforeEdgesMove = [this] { dmxSieve.invalidate(); };
    dmxSieve.heldRowText = [this, slots](const DMXChangeSieve::Change& c) {
        const DMXSlotIndex& index = slots->current(doc.settings.dmxAliases, machine.slotInterfaces);
        const DMXAlias* alias = index.find(c.net, c.universe, c.iface);
        return dmxRowText(c.net, c.universe, c.channel, c.value, alias ? alias->name : std::string());
    };
    // The hop: a bounded share of the line, then, when more waits, the next
    // hop queued behind what reached the main queue meanwhile (the pane's
    // paint, OSC in, the watch). It holds itself only weakly; the queued
    // closures and the callbacks below keep it.
    const auto hop = std::make_shared<std::function<void()>>();
    *hop = [this, main, alive, hops, slots, self = std::weak_ptr<std::function<void()>>(hop)] {
        if (alive.expired()) return;
        const DMXChangeHops::Timing timing = dmxHopTiming;
        const platform::MonoTime started = platform::monoNow();
        // Nothing a change does edits the aliases or their pins: one look at
        // them serves the whole hop.
        const DMXSlotIndex& index = slots->current(doc.settings.dmxAliases, machine.slotInterfaces);
        // The pane and the beacon take the hop's last shown change once, at
        // its end.
        std::optional<DMXLastShown> last;
        // The first frames in a row share one current-state pass, run before
        // the next change so each alias's changes still meet the edges its
        // first frame left. The receiver's notes are rows that move no edge:
        // they do not wait for the pass, nor does the pass wait for them.
        std::vector<DMXFirstFrame> due;
        std::size_t done = 0;
        bool subscribed = false;
        do {
            const auto changes = hops->take(std::max<std::size_t>(1, std::min(timing.perTake, timing.mostPerHop - done)));
            if (changes.empty()) break;
            for (const auto& c : changes) {
                switch (c.kind) {
                case DMXChangeHops::Change::Kind::firstFrame:
                    handleDMXBaseline(c.net, c.universe, c.channel, c.value, c.iface, index, c.firstLevels.get(), due);
                    break;
                case DMXChangeHops::Change::Kind::event:
                    handleDMXReceiverEvent(c.net, c.text, c.fold);
                    break;
                case DMXChangeHops::Change::Kind::change:
                    if (!due.empty()) applyFirstFramesState(std::exchange(due, {}));
                    handleDMX(c.net, c.universe, c.channel, c.value, c.iface, index, c.at, c.row, &last);
                    break;
                case DMXChangeHops::Change::Kind::subscriber:
                    noteArtSubscriber(c.universe, c.text);
                    subscribed = true;
                    break;
                }
            }
            done += changes.size();
            // The first frames' pass counts in the hop's time.
            if (!due.empty()) applyFirstFramesState(std::exchange(due, {}));
        } while (!subscribed && !DMXChangeHops::spent(timing, done, platform::monoNow() - started));
        if (last) showLastMessage("DMX", last->beacon, last->label);
        if (!hops->more()) return;
        if (const auto next = self.lock()) main->async([next] { (*next)(); });
    };
    const auto hopOf = [main, hop] { main->async([hop] { (*hop)(); }); };
    dmxRx.onChange = [this, hops, hopOf](const std::string& net, int universe, int channel, int value,
                                         const std::string& iface) {
        const platform::MonoTime at = platform::monoNow();
        const auto handed = dmxSieve.sift(net, universe, channel, value, iface, at);
        if (!handed) return;
        if (hops->add({net, universe, channel, value, iface, at, handed->row, DMXChangeHops::Change::Kind::change,
                       nullptr, {}, {}}))
            hopOf();
    };
    dmxRx.onBaseline = [this, hops, hopOf](const std::string& net, int universe, int channel, int value,
                                           const std::string& iface) {
        const platform::MonoTime at = platform::monoNow();
        dmxSieve.baseline({net, universe, channel, value, iface, at});
        // Here, on the receive queue, the frame is still the first one; by
        // the time the hop runs, later frames may have been taken, their
        // changes queued behind it. Its levels go along with the hop.
        std::shared_ptr<const DMXReceiver::Levels> first;
        if (const auto frame = dmxRx.frame(net, universe, iface))
            first = std::make_shared<const DMXReceiver::Levels>(frame->levels);
        if (hops->add({net, universe, channel, value, iface, at, std::nullopt,
                       DMXChangeHops::Change::Kind::firstFrame, std::move(first), {}, {}}))
            hopOf();
    };
    dmxRx.onEvent = [hops, hopOf](const std::string& kind, const std::string& text, const std::string& fold) {
        if (hops->add({kind, 0, 0, 0, {}, platform::monoNow(), std::nullopt, DMXChangeHops::Change::Kind::event,
                       nullptr, text, fold}))
            hopOf();
    };
    // A node's subscription waits in the same line, so the main queue meets
    // it in the order it came; it ends its hop, as a hop of its own did.
    dmxRx.onArtSubscriber = [hops, hopOf](int universe, const std::string& ip) {
        if (hops->add({{}, universe, 0, 0, {}, platform::monoNow(), std::nullopt,
                       DMXChangeHops::Change::Kind::subscriber, nullptr, ip, {}}))
            hopOf();
    };

    dmxTx.onLog([this, main, alive](const std::string& text) {
        onMain(main, alive, [this, text] { addRow("dmx", "FAULT", text); });
    });
    dmxTx.onInfo([this, main, alive](const std::string& text) {
        onMain(main, alive, [this, text] { addRow("dmx", "system", text); });
    });
}

void DMXInput::noteArtSubscriber(int universe, const std::string& ip) {
    // The node takes the universe on every interface an Art-Net alias of it
    // that a cue sends to leaves by. A universe the show does not send is
    // nobody's business here: anyone on the network can offer thousands.
    const auto sending = dmxSendingSlots(doc.entries);
    std::set<std::string> ifaces;
    for (const auto& alias : doc.settings.dmxAliases) {
        if (alias.wire() != DMXNet::artnet || alias.universe != universe || !sending.contains(alias.name)) continue;
        const auto pin = machine.slotInterfaces.find(alias.name);
        ifaces.insert(pin == machine.slotInterfaces.end() ? std::string() : pin->second);
    }
    for (const auto& iface : ifaces) dmxTx.noteSubscriber(universe, ip, iface);
}
