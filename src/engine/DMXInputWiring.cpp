// The DMX receiver's and sender's callbacks, and the once-a-second camera
// loss timer. The callbacks run on the receiver's and sender's own queues:
// there they copy their arguments and hop to the main queue, where the work
// happens; the level changes and first frames of a burst share one hop.
// The main queue runs the hops of one queue in the order they came, so rows
// and level changes keep their order.
#include "engine/DMXInput.h"

#include "engine/DMXChangeHops.h"
#include "engine/DMXSlotIndex.h"
#include "model/DMXNet.h"

#include <chrono>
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

void DMXInput::wireVideohub() {
    const platform::QueuePtr main = platform::DispatchQueue::main();
    const std::weak_ptr<void> alive = lifetime();

    cameraLossTimer = main->repeating(std::chrono::seconds(1), [this, alive] {
        if (alive.expired()) return;
        checkCameraDMXLoss();
        closeSettlingWindow();
    });

    // Every change of a watched channel the sieve hands on since the last
    // hop goes with one hop; the others close the batch before they hop.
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
    // The hop of every burst: one closure, not one wrapped in another.
    const auto hopOf = [this, main, alive, hops, slots](std::shared_ptr<DMXChangeHops::Batch> batch) {
        main->async([this, alive, hops, slots, batch = std::move(batch)] {
            if (alive.expired()) return;
            const auto changes = hops->take(*batch);
            // Nothing a change does edits the aliases or their pins: one
            // look at them serves the whole burst.
            const DMXSlotIndex& index = slots->current(doc.settings.dmxAliases, machine.slotInterfaces);
            // The pane and the beacon take the burst's last shown change
            // once, at its end.
            std::optional<DMXLastShown> last;
            // The first frames in a row share one current-state pass, run
            // before the next change so each alias's changes still meet the
            // edges its first frame left.
            // The receiver's notes are rows that move no edge: they do not
            // wait for the pass, nor does the pass wait for them.
            std::vector<DMXFirstFrame> due;
            for (const auto& c : changes) {
                switch (c.kind) {
                case DMXChangeHops::Change::Kind::firstFrame:
                    handleDMXBaseline(c.net, c.universe, c.channel, c.value, c.iface, index, c.firstLevels.get(), due);
                    break;
                case DMXChangeHops::Change::Kind::event:
                    handleDMXReceiverEvent(c.net, c.text);
                    break;
                case DMXChangeHops::Change::Kind::change:
                    if (!due.empty()) applyFirstFramesState(std::exchange(due, {}));
                    handleDMX(c.net, c.universe, c.channel, c.value, c.iface, index, c.at, c.row, &last);
                    break;
                }
            }
            if (!due.empty()) applyFirstFramesState(due);
            if (last) showLastMessage("DMX", last->beacon, last->label);
        });
    };
    dmxRx.onChange = [this, hops, hopOf](const std::string& net, int universe, int channel, int value,
                                         const std::string& iface) {
        const platform::MonoTime at = platform::monoNow();
        const auto handed = dmxSieve.sift(net, universe, channel, value, iface, at);
        if (!handed) return;
        if (auto batch = hops->add({net, universe, channel, value, iface, at, handed->row,
                                    DMXChangeHops::Change::Kind::change, nullptr, {}}))
            hopOf(std::move(batch));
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
        if (auto batch = hops->add({net, universe, channel, value, iface, at, std::nullopt,
                                    DMXChangeHops::Change::Kind::firstFrame, std::move(first), {}}))
            hopOf(std::move(batch));
    };
    dmxRx.onEvent = [hops, hopOf](const std::string& kind, const std::string& text) {
        if (auto batch = hops->add({kind, 0, 0, 0, {}, platform::monoNow(), std::nullopt,
                                    DMXChangeHops::Change::Kind::event, nullptr, text}))
            hopOf(std::move(batch));
    };
    dmxRx.onArtSubscriber = [this, main, alive, hops](int universe, const std::string& ip) {
        hops->close();
        onMain(main, alive, [this, universe, ip] { noteArtSubscriber(universe, ip); });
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
