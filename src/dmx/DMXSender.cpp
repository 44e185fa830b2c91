// The sender's public calls: construction with its CID, configuration,
// levels, the gate, subscribers, quitting and the read-backs.
#include "dmx/DMXSender.h"

#include "model/SACNSourceName.h"

#include <algorithm>
#include <utility>

// own_ is built from cid_, so cid_ has to be declared before it in the class: members are
// initialised in the order of their declaration, not of this list.
DMXSender::DMXSender(platform::UserDefaults& defaults, TxLedger& ledger, Timing timing)
    : queue_(platform::DispatchQueue::create("parlane.dmx.tx")),
      ledger_(ledger),
      timing_(std::move(timing)),
      cid_(SacnCID::settle(defaults)),
      own_(std::make_shared<DMXOwnOutput>(cid_)),
      sourceNameBytes_(SACNSourceName::bytes(std::nullopt)) {}

DMXSender::~DMXSender() {
    // Work still queued or due finds the sender stopped and sends nothing;
    // the queue's thread ends before any field goes.
    queue_->sync([this] {
        // The streams are not ended here as terminate() does it; where that is wanted, terminate()
        // has to come first.
        didTerminate_ = true;
        refresh_.reset();
        discoveryTimer_.reset();
        pollTimer_.reset();
        expiryTimer_.reset();
        closeSockets();
        // Dropped on the queue, where they are also set, so nothing run later calls back into an
        // owner that may be going too.
        onLog_ = nullptr;
        onInfo_ = nullptr;
    });
    queue_.reset();
}

void DMXSender::configure(const std::vector<NetInterface>& interfaces, std::int64_t priority,
                          const std::set<std::string>& artTxOff, const std::set<std::string>& sacnTxOff,
                          bool legacyBroadcast, bool sacnIPv4, bool sacnIPv6,
                          const std::optional<std::string>& sourceName) {
    // Held to 0-200 while still 64 bits wide: 300, -5 or 2^32 + 100 stay what
    // they are until here.
    const auto held = static_cast<std::uint8_t>(std::clamp<std::int64_t>(priority, 0, 200));
    // Everything is captured by value and applied in one task, so no other task on the queue sees
    // half of the old settings and half of the new. Stored levels and the gate are not touched.
    queue_->async([this, interfaces, held, artTxOff, sacnTxOff, legacyBroadcast, sacnIPv4, sacnIPv6, sourceName] {
        sourceNameBytes_ = SACNSourceName::bytes(sourceName);
        legacyBroadcast_ = legacyBroadcast;
        useIPv4_ = sacnIPv4;
        useIPv6_ = sacnIPv6;
        // Said again should both be switched off again later.
        if (useIPv4_ || useIPv6_) warnedNoIPVersion_ = false;
        ifaces_.clear();
        // Of two interfaces with the same name the first is kept.
        for (const auto& i : interfaces) ifaces_.try_emplace(i.name, i);
        priority_ = held;
        artTxOff_ = artTxOff;
        sacnTxOff_ = sacnTxOff;
        closeSockets();
    });
}

// Checks its arguments on the caller's thread and returns the reason for a refusal, in which case
// nothing is queued.
std::string DMXSender::set(const std::string& net, std::int64_t universe, std::int64_t channel, std::int64_t value,
                           const std::string& iface) {
    if (channel < 1 || channel > 512 || value < 0 || value > 255) return "channel 1\u2013512, value 0\u2013255";
    // Any other word would be checked as one net and sent as the other.
    if (net != "sacn" && net != "artnet") return "DMX net '" + net + "' is neither sacn nor artnet \u2014 nothing sent";
    // The two nets differ at the low end: universe 0 is refused for sACN and accepted for Art-Net.
    if (net == "sacn" && (universe < 1 || universe > 63999)) return "sACN universe 1\u201363999";
    if (net == "artnet" && (universe < 0 || universe > 32767)) return "Art-Net universe 0\u201332767";
    // The checks above bound the universe to 63999 at most, so narrowing it to int loses nothing.
    DMXTarget target{iface, static_cast<int>(universe)};
    queue_->async([this, net, target = std::move(target), channel, value] {
        change(net, target, static_cast<int>(channel), static_cast<std::uint8_t>(value));
    });
    // Says that the change was accepted and queued, not that it was sent.
    return "ok";
}

void DMXSender::setGate(bool open) {
    queue_->async([this, open] {
        gateOpen_ = open;
        if (!open) {
            closeGate();
            return;
        }
        // Nothing goes out now: the stored levels, changes made while closed
        // included, go with the first refresh.
        if (!artBuf_.empty() || !sacnBuf_.empty()) startRefresh();
        // Discovery depends on sACN levels alone; with only Art-Net levels stored, just the
        // refresh starts.
        if (!sacnBuf_.empty()) startDiscovery();
    });
}

void DMXSender::noteSubscriber(std::int64_t universe, const std::string& ip, const std::string& iface) {
    queue_->async([this, universe, ip, iface] {
        const DMXTarget target{iface, static_cast<int>(universe)};
        const std::string on = "Art-Net universe " + std::to_string(universe) + " on " +
                               (iface.empty() ? std::string("the default route") : iface) + ": ";
        // Only a newly added node goes on to the news below; one already known ends here, and so
        // does one refused.
        switch (artSubs_.note(target, ip, platform::monoNow())) {
        case ArtSubscribers::Noted::again: return;
        case ArtSubscribers::Noted::refused:
            // The insert succeeds once per target, so a hundred refused nodes on one universe give
            // a single line.
            if (warnedFull_.insert(target).second)
                say(onLog_, on + "more nodes offer it than the " + std::to_string(ArtSubscribers::maxPerTarget) +
                                " kept \u2014 node " + ip + " and any further ones get nothing");
            return;
        case ArtSubscribers::Noted::added: break;
        }
        startExpiry();
        warnedNoSubs_.erase(target);
        // The first node of a universe is news at once; a crowd answering
        // the same poll is one row, not one each.
        if (auto folded = foldedNews_.find(target); folded != foldedNews_.end()) {
            folded->second.push_back(ip);
            return;
        }
        // The empty list marks that this universe's first node has been said. If nodes A, B and C
        // answer one poll, A is reported now, while B and C find the entry and are only added to
        // it.
        foldedNews_.emplace(target, std::vector<std::string>{});
        say(onInfo_, on + "node " + ip + " subscribed");
        // One timer serves all universes: a second one that gets news while it runs joins the same
        // fold and waits for less than the full period.
        if (foldPending_) return;
        foldPending_ = true;
        queue_->after(timing_.subscriberNewsFold, [this] {
            foldPending_ = false;
            sayFoldedNews();
        });
    });
}

// Waits for the queue, so endStreams() has run by the time this returns. A second call finds the
// flag set and does nothing.
void DMXSender::terminate() {
    queue_->sync([this] {
        if (didTerminate_) return;
        didTerminate_ = true;
        refresh_.reset();
        discoveryTimer_.reset();
        pollTimer_.reset();
        expiryTimer_.reset();
        endStreams();
    });
}

// Takes effect in turn: work queued earlier still uses the callback before it. The lambda is
// mutable so that the captured callback can be moved out.
void DMXSender::onLog(Callback callback) {
    queue_->async([this, callback = std::move(callback)]() mutable { onLog_ = std::move(callback); });
}

void DMXSender::onInfo(Callback callback) {
    queue_->async([this, callback = std::move(callback)]() mutable { onInfo_ = std::move(callback); });
}

// Going through the queue means the answer includes the subscribers this thread noted before
// asking. The local is captured by reference, which holds because sync() waits.
std::size_t DMXSender::subscriberCount() const {
    std::size_t n = 0;
    queue_->sync([&] { n = artSubs_.size(); });
    return n;
}

bool DMXSender::gate() const {
    bool open = false;
    queue_->sync([&] { open = gateOpen_; });
    return open;
}

DMXSender::Transmit DMXSender::transmit() const {
    Transmit t;
    // Read in a single step, so the fields belong to one configuration even if configure() is
    // called meanwhile.
    queue_->sync([&] {
        for (const auto& [name, iface] : ifaces_) t.interfaces.push_back(name);
        t.priority = priority_;
        t.artTxOff = artTxOff_;
        t.sacnTxOff = sacnTxOff_;
        t.legacyBroadcast = legacyBroadcast_;
        t.sacnIPv4 = useIPv4_;
        t.sacnIPv6 = useIPv6_;
        t.sourceName = sourceNameBytes_;
    });
    return t;
}

// Gives no value for a channel outside 1-512 or when no stored target matches.
std::optional<int> DMXSender::level(const std::string& net, std::int64_t universe, std::int64_t channel,
                                    const std::optional<std::string>& iface) const {
    std::optional<int> found;
    if (channel < 1 || channel > 512) return found;
    queue_->sync([&] {
        // Any net other than "sacn" reads the Art-Net levels; unlike set(), the word is not
        // checked.
        const auto& buf = net == "sacn" ? sacnBuf_ : artBuf_;
        for (const auto& [target, levels] : buf) {
            // Without an interface the first target with this universe answers, whichever
            // interface it is on. The universe is compared at 64 bits, so 2^32 + 1 does not pass
            // for 1.
            if (target.universe != universe || (iface && target.iface != *iface)) continue;
            // Channels count from 1 and the array from 0: channel 512 is element 511.
            found = levels[static_cast<std::size_t>(channel - 1)];
            return;
        }
    });
    return found;
}
