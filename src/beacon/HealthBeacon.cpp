#include "beacon/HealthBeacon.h"

#include "net/TxLedger.h"
#include "platform/Dispatch.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <utility>

namespace {

std::mutex& readerLock() {
    static std::mutex m;
    return m;
}
HealthBeacon::InterfaceReader& defaultReader() {
    static HealthBeacon::InterfaceReader reader = [] { return HealthBeacon::systemInterfaces(); };
    return reader;
}

std::int64_t beaconSecondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Everything the beacon's queue owns. The timer and the queued work hold it
// weakly; it closes its socket when the last holder lets go.
struct HealthBeacon::State {
    Timing timing;
    InterfaceReader reader;
    std::string host;
    // Posts a new set of interfaces to the main queue for onWires.
    std::function<void(std::set<std::string>)> tellWires;

    // Touched only on the queue.
    std::unique_ptr<platform::TimerSource> timer;
    int fd = -1;
    Config config;
    std::set<std::string> only;
    Fields f;
    int pokes = 0;

    mutable std::mutex wiresLock;
    std::set<std::string> wires;  // guarded by wiresLock

    // Values stored by update() that need no pass at once: kept here by the
    // caller's thread and taken into `f` by the queue before it next reads
    // `f`, so a message sent on the cue's road wakes no beacon thread.
    //
    // Every update() call is numbered in the order it was made, and each
    // value carries its call's number: a value reaches `f` only if no later
    // call's value got there first, whichever way each came (stored here, or
    // carried by a queued update), so the newest always stands.
    template <class T>
    struct Stamped {
        std::optional<T> value;
        std::uint64_t call = 0;
        std::int64_t at = 0;  // lines: when heard or sent
    };
    struct Pending {
        Stamped<bool> enabled;
        Stamped<std::string> lastIn;
        Stamped<std::string> lastOut;
        Stamped<std::string> doc;
        Stamped<std::int64_t> count;
    };
    struct Applied {
        std::uint64_t enabled = 0, lastIn = 0, lastOut = 0, doc = 0, count = 0;
    };
    std::mutex pendingLock;
    Pending pending;           // guarded by pendingLock
    std::uint64_t calls = 0;   // guarded by pendingLock
    Applied applied;           // queue only: the call each value of `f` came from

    // The next call's number.
    std::uint64_t numberCall() {
        std::lock_guard l(pendingLock);
        return ++calls;
    }

    // Stores a call's values, numbered as they are stored: a later call's
    // value replaces an earlier one.
    void store(Pending p) {
        std::lock_guard l(pendingLock);
        const std::uint64_t call = ++calls;
        const auto keep = [call](auto& into, auto& from) {
            if (!from.value) return;
            from.call = call;
            into = std::move(from);
        };
        keep(pending.enabled, p.enabled);
        keep(pending.lastIn, p.lastIn);
        keep(pending.lastOut, p.lastOut);
        keep(pending.doc, p.doc);
        keep(pending.count, p.count);
    }

    // Queue only: the values given into `f`, each unless a later call's
    // value is there already.
    void apply(Pending p) {
        const auto newer = [](const auto& v, std::uint64_t& have) {
            if (!v.value || v.call < have) return false;
            have = v.call;
            return true;
        };
        if (newer(p.enabled, applied.enabled)) f.enabled = *p.enabled.value;
        if (newer(p.lastIn, applied.lastIn)) {
            f.lastIn = std::move(*p.lastIn.value);
            f.lastInAt = p.lastIn.at;
        }
        if (newer(p.lastOut, applied.lastOut)) {
            f.lastOut = std::move(*p.lastOut.value);
            f.lastOutAt = p.lastOut.at;
        }
        if (newer(p.doc, applied.doc)) f.doc = std::move(*p.doc.value);
        if (newer(p.count, applied.count)) f.count = *p.count.value;
    }

    // Queue only; before every read of `f`.
    void absorb() {
        Pending p;
        {
            std::lock_guard l(pendingLock);
            p = std::exchange(pending, Pending{});
        }
        apply(std::move(p));
    }

    ~State() { closeSocket(); }

    void closeSocket() {
        timer.reset();
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

    HealthMessage::Values values() const {
        HealthMessage::Values v;
        v.enabled = f.enabled;
        v.fault = f.fault;
        v.lastIn = f.lastIn;
        v.lastOut = f.lastOut;
        v.doc = f.doc;
        v.host = host;
        v.count = f.count;
        v.lastInAt = f.lastInAt;
        v.lastOutAt = f.lastOutAt;
        v.decks = f.decks;
        return v;
    }
    std::vector<std::uint8_t> message() const { return HealthMessage::build(values()); }

    // One datagram; counted in the ledger once the socket took it whole.
    // Whether it did.
    bool sendTo(const std::vector<std::uint8_t>& bytes, std::uint32_t address, std::uint16_t toPort,
                const std::string& iface) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(toPort);
        to.sin_addr.s_addr = address;
        const auto sent =
            ::sendto(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (sent != static_cast<ssize_t>(bytes.size())) return false;
        TxLedger::shared().note(iface, TxKind::beacon);
        return true;
    }

    bool pointAt(std::uint32_t address) const {
        in_addr a{};
        a.s_addr = address;
        return ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &a, sizeof a) == 0;
    }

    static std::uint32_t groupAddress() {
        in_addr a{};
        ::inet_pton(AF_INET, HealthBeacon::group, &a);
        return a.s_addr;
    }

    // With no interface to take: pinned to this machine while virtual
    // networks are off, else wherever the system's route goes.
    // A socket that cannot be pinned sends nothing: it may still point at an
    // interface an earlier pass took.
    bool fallbackSend(const std::vector<std::uint8_t>& bytes) const {
        if (!config.virtualNetworks && !pointAt(htonl(INADDR_LOOPBACK))) return false;
        return sendTo(bytes, groupAddress(), config.port, "");
    }

    void emit() {
        absorb();
        if (!config.enabled || fd < 0) {
            noteWires({});
            return;
        }
        const auto list = reader ? reader() : std::nullopt;
        // Built once: nothing changes the fields while the pass runs.
        const auto bytes = message();
        // The set names only the ways a datagram left by: an interface the
        // system refused (a firewall, no route) is not one the operator may
        // count on being heard through.
        std::set<std::string> left;
        if (!list || list->empty()) {
            if (fallbackSend(bytes)) left.insert("");
            noteWires(std::move(left));
            return;
        }
        bool taken = false;
        for (const auto& entry : *list) {
            if (!entry.up || !(entry.multicast || entry.loopback)) continue;
            if (!beaconMay(entry.name, entry.loopback, only, config.virtualNetworks)) continue;
            taken = true;
            // Not pointed there, the datagram would leave by the interface
            // of the address before.
            if (pointAt(entry.address) && sendTo(bytes, groupAddress(), config.port, entry.name))
                left.insert(entry.name);
        }
        if (!taken && fallbackSend(bytes)) left.insert("");
        noteWires(std::move(left));
    }

    void noteWires(std::set<std::string> now) {
        bool changed = false;
        {
            std::lock_guard l(wiresLock);
            changed = wires != now;
            if (changed) wires = now;
        }
        if (changed && tellWires) tellWires(std::move(now));
    }

    void poke() {
        ++pokes;
        emit();
    }
};

void HealthBeacon::setDefaultInterfaceReader(InterfaceReader reader) {
    std::lock_guard l(readerLock());
    defaultReader() = std::move(reader);
}

HealthBeacon::InterfaceReader HealthBeacon::defaultInterfaceReader() {
    std::lock_guard l(readerLock());
    return defaultReader();
}

HealthBeacon::HealthBeacon() : HealthBeacon(Timing{}) {}

HealthBeacon::HealthBeacon(Timing timing, InterfaceReader reader)
    : hostName_(computerName()),
      queue_(platform::DispatchQueue::create("parlane.beacon")),
      state_(std::make_shared<State>()) {
    state_->timing = timing;
    if (!reader) reader = defaultInterfaceReader();
    state_->reader = std::move(reader);
    state_->host = hostName_;
    state_->tellWires = [alive = std::weak_ptr<int>(alive_), self = this](std::set<std::string> wires) {
        platform::DispatchQueue::main()->async([alive, self, wires = std::move(wires)] {
            if (alive.expired() || !self->onWires) return;
            self->onWires(wires);
        });
    };
}

HealthBeacon::~HealthBeacon() {
    alive_.reset();
    // The timer stops and the socket closes before the queue goes.
    queue_->sync([s = state_] { s->closeSocket(); });
    state_.reset();
}

void HealthBeacon::configure(bool enabled, std::uint16_t port, std::optional<std::string> interfaces,
                             bool virtualNetworks) {
    queue_->async([weak = std::weak_ptr<State>(state_), q = queue_.get(),
                   config = Config{enabled, port, std::move(interfaces), virtualNetworks}]() mutable {
        auto s = weak.lock();
        if (!s) return;
        const auto names = interfaceNames(config.interfaces);
        s->only = std::set<std::string>(names.begin(), names.end());
        s->config = std::move(config);
        s->closeSocket();
        if (!s->config.enabled) return;
        s->fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (s->fd < 0) return;
        const unsigned char ttl = 1, loop = 1;
        (void)::setsockopt(s->fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
        (void)::setsockopt(s->fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
        s->timer = q->repeating(
            s->timing.every,
            [weak] {
                if (auto held = weak.lock()) held->emit();
            },
            s->timing.firstPass);
    });
}

void HealthBeacon::update(std::optional<bool> enabled, std::optional<std::string> lastIn,
                          std::optional<std::string> lastOut, std::optional<std::string> doc,
                          std::optional<std::int64_t> count, std::optional<std::string> decks, bool pokeNow) {
    // Outside texts are bounded here, once, rather than at every pass.
    if (lastIn) lastIn = HealthMessage::bounded(std::move(*lastIn));
    if (lastOut) lastOut = HealthMessage::bounded(std::move(*lastOut));
    if (doc) doc = HealthMessage::bounded(std::move(*doc));
    if (decks) decks = HealthMessage::withoutZeros(std::move(*decks));
    if (!decks && !pokeNow) {
        // Nothing to send now: stored without waking the beacon's queue, which
        // takes it before its next pass or answer.
        const std::int64_t now = (lastIn || lastOut) ? beaconSecondsNow() : 0;
        state_->store({.enabled = {.value = enabled},
                       .lastIn = {.value = std::move(lastIn), .at = now},
                       .lastOut = {.value = std::move(lastOut), .at = now},
                       .doc = {.value = std::move(doc)},
                       .count = {.value = count}});
        return;
    }
    const std::uint64_t call = state_->numberCall();
    queue_->async([weak = std::weak_ptr<State>(state_), call, enabled, lastIn = std::move(lastIn),
                   lastOut = std::move(lastOut), doc = std::move(doc), count, decks = std::move(decks),
                   pokeNow]() mutable {
        auto s = weak.lock();
        if (!s) return;
        s->absorb();
        s->apply({.enabled = {.value = enabled, .call = call}});
        // A new deck list goes out with what was there before this call.
        if (decks && *decks != s->f.decks) {
            s->f.decks = std::move(*decks);
            s->poke();
        }
        const std::int64_t now = (lastIn || lastOut) ? beaconSecondsNow() : 0;
        s->apply({.lastIn = {.value = std::move(lastIn), .call = call, .at = now},
                  .lastOut = {.value = std::move(lastOut), .call = call, .at = now},
                  .doc = {.value = std::move(doc), .call = call},
                  .count = {.value = count, .call = call}});
        if (pokeNow) s->poke();
    });
}

void HealthBeacon::setFault(std::optional<std::string> fault) {
    // Compared as it is kept, so a long fault said twice sends once.
    if (fault) fault = HealthMessage::bounded(std::move(*fault));
    queue_->async([weak = std::weak_ptr<State>(state_), fault = std::move(fault)]() mutable {
        auto s = weak.lock();
        if (!s || s->f.fault == fault) return;
        s->f.fault = std::move(fault);
        s->poke();
    });
}

void HealthBeacon::payloadBytes(std::function<void(std::vector<std::uint8_t>)> done) const {
    queue_->async([weak = std::weak_ptr<State>(state_), done = std::move(done)]() mutable {
        auto s = weak.lock();
        if (!s) return;
        s->absorb();
        platform::DispatchQueue::main()->async(
            [done = std::move(done), bytes = s->message()]() mutable { done(std::move(bytes)); });
    });
}

void HealthBeacon::reply(const std::string& host, std::uint16_t port) {
    queue_->async([weak = std::weak_ptr<State>(state_), host, port] {
        auto s = weak.lock();
        if (!s || s->fd < 0) return;
        in_addr to{};
        // The asker's address comes from the socket it was heard on; one
        // that does not read as IPv4 is not answered.
        if (::inet_pton(AF_INET, host.c_str(), &to) != 1) return;
        s->absorb();
        s->sendTo(s->message(), to.s_addr, port, "");
    });
}

std::set<std::string> HealthBeacon::wires() const {
    std::lock_guard l(state_->wiresLock);
    return state_->wires;
}

HealthBeacon::Fields HealthBeacon::fields() const {
    Fields out;
    queue_->sync([&] {
        state_->absorb();
        out = state_->f;
    });
    return out;
}

HealthBeacon::Config HealthBeacon::config() const {
    Config out;
    queue_->sync([&] { out = state_->config; });
    return out;
}

int HealthBeacon::pokes() const {
    int out = 0;
    queue_->sync([&] { out = state_->pokes; });
    return out;
}

std::vector<std::uint8_t> HealthBeacon::payload() const {
    std::vector<std::uint8_t> out;
    queue_->sync([&] {
        state_->absorb();
        out = state_->message();
    });
    return out;
}
