/*
 * Simulates a MIDI system with maps of clients, ports and endpoints, joined by reference numbers.
 * Bytes leaving a source pass through that source's packet writer and go to the input ports whose
 * connection table names it; bytes sent to a destination are checked and logged. The state sits
 * behind one mutex, and methods that call back work in two phases: under the lock they change the
 * state and copy the callbacks concerned, then they release it and make the calls. A program needs
 * a client before a port or virtual source, and an input port before a connection.
 */
#include "platform/MidiMemory.h"

#include "platform/MidiBytes.h"
#include "platform/MidiCallbacks.h"
#include "platform/MidiUmpWriter.h"

#include <map>
#include <mutex>

namespace platform {

namespace {
using Message = std::vector<std::uint8_t>;
using Listeners = std::vector<std::pair<std::shared_ptr<MidiCallbacks>, std::uint64_t>>;
} // namespace

// The helpers marked as locked take no lock themselves, so a caller must hold m. packetsFrom needs
// it too, because it changes the endpoint's writer.
struct MemoryMidiSystem::Impl {
    enum class Kind { source, destination, virtualSource };
    struct Endpoint {
        Kind kind = Kind::source;
        std::string name;
        MidiUmpWriter writer;  // what a source sends, as its packets
    };
    struct Port {
        MidiClientRef client = 0;
        bool input = false;
        // Null for an output port, which receives nothing; disposeClient checks for this before
        // collecting it.
        std::shared_ptr<MidiCallbacks> callbacks;
        std::map<MidiEndpointRef, std::uint64_t> heard;  // source → reference value
    };
    struct Client {
        std::shared_ptr<MidiCallbacks> callbacks;
        // May still list a virtual source that removeEndpoint has taken away; disposeClient passes
        // over a reference it finds in neither map.
        std::vector<MidiRef> owned;  // ports and virtual sources
    };

    // Must not be held while a callback runs or is disposed of. A running callback holds its own
    // lock and may call into this system, which takes m; taking the two in the opposite order
    // could deadlock, and m is not recursive either.
    mutable std::mutex m;
    // One counter serves clients, ports and endpoints and just goes up, so a reference is not
    // given out twice. That lets owned mix ports and sources, and keeps the log of a removed
    // endpoint apart from that of a later one.
    MidiRef nextRef = 1;
    std::map<MidiEndpointRef, Endpoint> endpoints;
    std::map<MidiEndpointRef, std::vector<Message>> log;  // kept after an endpoint goes
    std::map<MidiPortRef, Port> ports;
    std::map<MidiClientRef, Client> clients;
    std::map<Step, std::string> refused;
    std::optional<std::string> missing;

    // Locked: why a step cannot happen now, if it cannot.
    std::optional<MidiStatus> blocked(Step step) const {
        // A missing system wins over a refused step, so the caller gets the reason for the whole
        // system even when refuse() named this step too.
        if (missing) return MidiStatus{*missing, true};
        auto it = refused.find(step);
        if (it != refused.end()) return MidiStatus::failed(it->second);
        return std::nullopt;
    }

    // Locked.
    std::vector<std::shared_ptr<MidiCallbacks>> clientCallbacks() const {
        // Shared pointers are copied so that the callback objects outlive the lock. A client
        // disposed of before its turn is still in the copy, but its notifyNow then does nothing.
        std::vector<std::shared_ptr<MidiCallbacks>> out;
        for (const auto& c : clients) out.push_back(c.second.callbacks);
        return out;
    }

    // Locked.
    Listeners listenersOf(MidiEndpointRef source) const {
        Listeners out;
        for (const auto& p : ports) {
            auto h = p.second.heard.find(source);
            // Each listener carries the reference value of its own connection, so two ports
            // hearing the same source may get different values with the same packets.
            if (h != p.second.heard.end()) out.emplace_back(p.second.callbacks, h->second);
        }
        return out;
    }

    // Locked.
    void removeLocked(MidiEndpointRef endpoint) {
        endpoints.erase(endpoint);
        // Connections go together with the endpoint; otherwise connectedSources would still report
        // it and inject would still deliver from it. The log is left alone so that sentTo can
        // still answer.
        for (auto& p : ports) p.second.heard.erase(endpoint);
    }

    MidiEventList packetsFrom(Endpoint& e, std::span<const std::uint8_t> bytes) {
        std::vector<std::uint32_t> words;
        // The writer belongs to the endpoint, so a SysEx begun in one call is finished by a later
        // one for the same source, and two sources cannot mix their bytes.
        e.writer.feed(bytes, words);
        return MidiUmpWriter::packets(words, monoNow());
    }
};

namespace {

void notifyAll(const std::vector<std::shared_ptr<MidiCallbacks>>& callbacks) {
    for (const auto& c : callbacks) c->notifyNow(MidiNotice::setupChanged);
}

void deliver(const Listeners& listeners, const MidiEventList& packets) {
    // Bytes that complete no packet yet, such as F0 01 02 alone, cause no callback at all rather
    // than one with an empty list.
    if (packets.empty()) return;
    for (const auto& l : listeners) l.first->receiveNow(packets, l.second);
}

} // namespace

MemoryMidiSystem::MemoryMidiSystem() : impl_(std::make_unique<Impl>()) {}
MemoryMidiSystem::~MemoryMidiSystem() = default;

MidiEndpointRef MemoryMidiSystem::addEndpoint(bool source, const std::string& name) {
    std::vector<std::shared_ptr<MidiCallbacks>> tell;
    MidiEndpointRef ref = 0;
    {
        std::lock_guard lock(impl_->m);
        ref = impl_->nextRef++;
        // The empty braces give the endpoint a fresh writer with no message open.
        impl_->endpoints[ref] = {source ? Impl::Kind::source : Impl::Kind::destination, name, {}};
        tell = impl_->clientCallbacks();
    }
    notifyAll(tell);
    return ref;
}

MidiEndpointRef MemoryMidiSystem::addSource(const std::string& name) {
    return addEndpoint(true, name);
}

MidiEndpointRef MemoryMidiSystem::addDestination(const std::string& name) {
    return addEndpoint(false, name);
}

void MemoryMidiSystem::removeEndpoint(MidiEndpointRef endpoint) {
    std::vector<std::shared_ptr<MidiCallbacks>> tell;
    {
        std::lock_guard lock(impl_->m);
        // An unknown reference, or one removed before, changes nothing and notifies nobody.
        if (!impl_->endpoints.count(endpoint)) return;
        impl_->removeLocked(endpoint);
        tell = impl_->clientCallbacks();
    }
    notifyAll(tell);
}

void MemoryMidiSystem::inject(MidiEndpointRef source, const MidiEventList& packets) {
    Listeners listeners;
    {
        std::lock_guard lock(impl_->m);
        // The source is not checked for existence here: an unknown one has no listeners, so the
        // packets go nowhere and no error is reported. The packets also bypass the source's writer
        // and arrive as given.
        listeners = impl_->listenersOf(source);
    }
    deliver(listeners, packets);
}

MidiStatus MemoryMidiSystem::injectBytes(MidiEndpointRef source, std::span<const std::uint8_t> bytes) {
    Listeners listeners;
    MidiEventList packets;
    {
        std::lock_guard lock(impl_->m);
        auto e = impl_->endpoints.find(source);
        // Virtual sources are accepted besides plain ones; just destinations are turned away.
        if (e == impl_->endpoints.end() || e->second.kind == Impl::Kind::destination) {
            return MidiStatus::failed("no such MIDI source");
        }
        // Unlike the send methods, this does not run the bytes through MidiBytes::split, since a
        // partial SysEx is allowed here and split would refuse it.
        packets = impl_->packetsFrom(e->second, bytes);
        listeners = impl_->listenersOf(source);
    }
    deliver(listeners, packets);
    return {};
}

std::vector<std::vector<std::uint8_t>> MemoryMidiSystem::sentTo(MidiEndpointRef destination) const {
    std::lock_guard lock(impl_->m);
    auto it = impl_->log.find(destination);
    // An endpoint that was never sent anything gives an empty list, the same as an unknown
    // reference.
    return it == impl_->log.end() ? std::vector<Message>{} : it->second;
}

std::vector<std::vector<std::uint8_t>> MemoryMidiSystem::sentFrom(MidiEndpointRef virtualSource) const {
    return sentTo(virtualSource);  // one log, by endpoint
}

std::vector<MidiEndpointRef> MemoryMidiSystem::connectedSources(MidiPortRef inPort) const {
    std::lock_guard lock(impl_->m);
    std::vector<MidiEndpointRef> out;
    auto p = impl_->ports.find(inPort);
    if (p != impl_->ports.end()) {
        // The map is ordered by key, so the sources come out by ascending reference, not in the
        // order they were connected.
        for (const auto& h : p->second.heard) out.push_back(h.first);
    }
    return out;
}

void MemoryMidiSystem::refuse(Step step, std::string reason) {
    std::lock_guard lock(impl_->m);
    impl_->refused[step] = std::move(reason);
}

void MemoryMidiSystem::makeMissing(std::string reason) {
    std::lock_guard lock(impl_->m);
    impl_->missing = std::move(reason);
}

std::optional<std::string> MemoryMidiSystem::missingReason() {
    std::lock_guard lock(impl_->m);
    return impl_->missing;
}

MidiResult<MidiClientRef> MemoryMidiSystem::createClient(const std::string&, NotifyFn notify) {
    MidiResult<MidiClientRef> out;
    std::lock_guard lock(impl_->m);
    // Checked before anything is created, so a refused step uses up no reference and leaves no
    // trace in the maps.
    if (auto why = impl_->blocked(Step::client)) {
        out.status = *why;
        return out;
    }
    auto callbacks = std::make_shared<MidiCallbacks>();
    callbacks->notify = std::move(notify);
    out.value = impl_->nextRef++;
    impl_->clients[out.value] = {std::move(callbacks), {}};
    return out;
}

MidiResult<MidiPortRef> MemoryMidiSystem::createInputPort(MidiClientRef client, const std::string&,
                                                          ReceiveFn receive) {
    MidiResult<MidiPortRef> out;
    std::lock_guard lock(impl_->m);
    if (auto why = impl_->blocked(Step::inputPort)) {
        out.status = *why;
        return out;
    }
    auto c = impl_->clients.find(client);
    if (c == impl_->clients.end()) {
        out.status = MidiStatus::failed("the MIDI client is gone");
        return out;
    }
    auto callbacks = std::make_shared<MidiCallbacks>();
    callbacks->receive = std::move(receive);
    out.value = impl_->nextRef++;
    impl_->ports[out.value] = {client, true, std::move(callbacks), {}};
    // Recording the port with its client is what lets disposeClient remove it later.
    c->second.owned.push_back(out.value);
    return out;
}

MidiResult<MidiPortRef> MemoryMidiSystem::createOutputPort(MidiClientRef client, const std::string&) {
    MidiResult<MidiPortRef> out;
    std::lock_guard lock(impl_->m);
    if (auto why = impl_->blocked(Step::outputPort)) {
        out.status = *why;
        return out;
    }
    auto c = impl_->clients.find(client);
    if (c == impl_->clients.end()) {
        out.status = MidiStatus::failed("the MIDI client is gone");
        return out;
    }
    out.value = impl_->nextRef++;
    // The false marks it as an output port: connectSource rejects it, and send accepts no other
    // kind.
    impl_->ports[out.value] = {client, false, nullptr, {}};
    c->second.owned.push_back(out.value);
    return out;
}

MidiResult<MidiEndpointRef> MemoryMidiSystem::createSource(MidiClientRef client, const std::string& name) {
    MidiResult<MidiEndpointRef> out;
    std::vector<std::shared_ptr<MidiCallbacks>> tell;
    {
        std::lock_guard lock(impl_->m);
        if (auto why = impl_->blocked(Step::source)) {
            out.status = *why;
            return out;
        }
        auto c = impl_->clients.find(client);
        if (c == impl_->clients.end()) {
            out.status = MidiStatus::failed("the MIDI client is gone");
            return out;
        }
        out.value = impl_->nextRef++;
        impl_->endpoints[out.value] = {Impl::Kind::virtualSource, name, {}};
        c->second.owned.push_back(out.value);
        // The creating client is in this list too, so it hears of its own new source, possibly
        // before this call has returned the reference.
        tell = impl_->clientCallbacks();
    }
    notifyAll(tell);
    return out;
}

// Takes the client out in two steps: the maps are cleared under the lock, then the callbacks are
// disposed of outside it. When this returns, no callback of the client is running on another
// thread, because dispose() waits for the callback's lock.
void MemoryMidiSystem::disposeClient(MidiClientRef client) {
    std::vector<std::shared_ptr<MidiCallbacks>> gone;
    std::vector<std::shared_ptr<MidiCallbacks>> tell;
    {
        std::lock_guard lock(impl_->m);
        auto c = impl_->clients.find(client);
        if (c == impl_->clients.end()) return;
        gone.push_back(c->second.callbacks);
        bool sourceGone = false;
        for (const MidiRef ref : c->second.owned) {
            auto p = impl_->ports.find(ref);
            if (p != impl_->ports.end()) {
                if (p->second.callbacks) gone.push_back(p->second.callbacks);
                // Erasing the port drops its connections, so new deliveries no longer find it;
                // those already copied are stopped by dispose() below.
                impl_->ports.erase(p);
            } else if (impl_->endpoints.count(ref)) {
                impl_->removeLocked(ref);
                sourceGone = true;
            }
        }
        impl_->clients.erase(c);
        // Taken after the client is erased, so the list holds just the remaining ones. Losing
        // ports alone is no change to the setup, so nobody is told of it.
        if (sourceGone) tell = impl_->clientCallbacks();
    }
    // Before the others are notified, so the disposed client is already silent when they react.
    for (const auto& cb : gone) cb->dispose();
    notifyAll(tell);
}

std::vector<MidiEndpointRef> MemoryMidiSystem::sources() {
    std::lock_guard lock(impl_->m);
    std::vector<MidiEndpointRef> out;
    // A missing system shows no endpoints, though they stay in the map and the test's side can
    // still use them.
    if (impl_->missing) return out;
    for (const auto& e : impl_->endpoints) {
        if (e.second.kind != Impl::Kind::destination) out.push_back(e.first);
    }
    return out;
}

std::vector<MidiEndpointRef> MemoryMidiSystem::destinations() {
    std::lock_guard lock(impl_->m);
    std::vector<MidiEndpointRef> out;
    if (impl_->missing) return out;
    for (const auto& e : impl_->endpoints) {
        if (e.second.kind == Impl::Kind::destination) out.push_back(e.first);
    }
    return out;
}

std::optional<std::string> MemoryMidiSystem::displayName(MidiEndpointRef endpoint) {
    std::lock_guard lock(impl_->m);
    auto e = impl_->endpoints.find(endpoint);
    if (e == impl_->endpoints.end()) return std::nullopt;
    return e->second.name;
}

MidiStatus MemoryMidiSystem::connectSource(MidiPortRef inPort, MidiEndpointRef source, std::uint64_t connectionRef) {
    std::lock_guard lock(impl_->m);
    if (auto why = impl_->blocked(Step::connect)) return *why;
    auto p = impl_->ports.find(inPort);
    if (p == impl_->ports.end() || !p->second.input) return MidiStatus::failed("the MIDI input port is gone");
    auto e = impl_->endpoints.find(source);
    if (e == impl_->endpoints.end() || e->second.kind == Impl::Kind::destination) {
        return MidiStatus::failed("the MIDI source is no longer there");
    }
    // Connecting a source again replaces its reference value; the port does not hear it twice.
    p->second.heard[source] = connectionRef;
    return {};
}

MidiStatus MemoryMidiSystem::disconnectSource(MidiPortRef inPort, MidiEndpointRef source) {
    std::lock_guard lock(impl_->m);
    auto p = impl_->ports.find(inPort);
    if (p == impl_->ports.end() || !p->second.input) return MidiStatus::failed("the MIDI input port is gone");
    // Nothing erased means there was no connection, which is also the answer after the source was
    // removed, as removal drops the connection.
    if (p->second.heard.erase(source) == 0) return MidiStatus::failed("the MIDI source is not connected");
    return {};
}

MidiStatus MemoryMidiSystem::send(MidiPortRef outPort, MidiEndpointRef destination,
                                  std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(impl_->m);
    if (auto why = impl_->blocked(Step::send)) return *why;
    auto p = impl_->ports.find(outPort);
    if (p == impl_->ports.end() || p->second.input) return MidiStatus::failed("the MIDI output port is gone");
    auto e = impl_->endpoints.find(destination);
    if (e == impl_->endpoints.end() || e->second.kind != Impl::Kind::destination) {
        return MidiStatus::failed("the MIDI destination is no longer there");
    }
    const auto split = MidiBytes::split(bytes);
    if (!split.ok()) return MidiStatus::failed(split.reason);
    // One log entry per call, not per message: 90 3C 40 80 3C 40 is stored as a single entry of
    // six bytes.
    impl_->log[destination].emplace_back(bytes.begin(), bytes.end());
    return {};
}

MidiStatus MemoryMidiSystem::sendFromSource(MidiEndpointRef virtualSource, std::span<const std::uint8_t> bytes) {
    Listeners listeners;
    MidiEventList packets;
    {
        std::lock_guard lock(impl_->m);
        if (auto why = impl_->blocked(Step::send)) return *why;
        auto e = impl_->endpoints.find(virtualSource);
        // Stricter than injectBytes: a plain source stands for another device, so the program
        // cannot send from it.
        if (e == impl_->endpoints.end() || e->second.kind != Impl::Kind::virtualSource) {
            return MidiStatus::failed("the virtual MIDI source is gone");
        }
        const auto split = MidiBytes::split(bytes);
        // Returns before the log and the writer are touched, so refused bytes leave nothing
        // behind.
        if (!split.ok()) return MidiStatus::failed(split.reason);
        impl_->log[virtualSource].emplace_back(bytes.begin(), bytes.end());
        packets = impl_->packetsFrom(e->second, bytes);
        // Copied under the same lock as the log entry, so the listeners are those connected at the
        // moment of sending.
        listeners = impl_->listenersOf(virtualSource);
    }
    deliver(listeners, packets);
    return {};
}

} // namespace platform
