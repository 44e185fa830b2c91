/*
 * Runs the program's MIDI through one ALSA sequencer client, opened on first use and shared by the
 * layer's clients, ports and virtual sources. Callers work on the tables and send events under one
 * mutex, while a reader queue drains incoming events, matches each to a connection, turns it into
 * universal MIDI packets and calls the listeners once the mutex is free. Port and client exits
 * reported by the sequencer take addresses out of the tables, so listing and connecting endpoints
 * first let the reader catch up. A client must exist before its ports, and a port before it can
 * connect or send.
 */
#include "platform/MidiAlsa.h"

#include "platform/Dispatch.h"
#include "platform/MidiAlsaCodec.h"
#include "platform/MidiCallbacks.h"
#include "platform/MidiUmpWriter.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <vector>

namespace platform {

namespace {

constexpr const char* sequencerDevice = "/dev/snd/seq";
constexpr int inputBufferBytes = 64 * 1024;

using Address = std::pair<int, int>;  // sequencer client, port

std::string alsaError(int err) { return snd_strerror(err); }

// Sets midiMissing, which marks a failure of MIDI as a whole; MidiStatus::failed() is for trouble
// with one call.
MidiStatus missingStatus(const std::string& reason) { return {reason, true}; }

// Owns one of the library's query records for a scope, so that early returns and continue
// statements need no freeing of their own.
struct ClientInfo {
    snd_seq_client_info_t* p = nullptr;
    ClientInfo() { snd_seq_client_info_malloc(&p); }
    ~ClientInfo() { snd_seq_client_info_free(p); }
};
struct PortInfo {
    snd_seq_port_info_t* p = nullptr;
    PortInfo() { snd_seq_port_info_malloc(&p); }
    ~PortInfo() { snd_seq_port_info_free(p); }
};

} // namespace

// Held by shared_ptr, because openLocked() gives the reader a weak_ptr to it. Methods marked
// Locked expect the caller to hold m. The mutex is not recursive, so catchUp() and shutdown(),
// which take it themselves, must be called without it.
struct AlsaMidiSystem::Impl : std::enable_shared_from_this<AlsaMidiSystem::Impl> {
    // Ports of all three kinds share one table, so users of a reference check its kind: sending
    // through an input port's reference fails just as if the port were gone.
    enum class PortKind { input, output, source };
    struct Port {
        MidiClientRef client = 0;
        int alsaPort = -1;
        PortKind kind = PortKind::input;
        std::shared_ptr<MidiCallbacks> callbacks;  // input ports
    };
    // The list holds virtual sources as well as input and output ports, so that disposeClient()
    // finds everything made for the client.
    struct Client {
        std::shared_ptr<MidiCallbacks> callbacks;
        std::vector<MidiPortRef> ports;
    };
    // One source's packets for one input port, gathered over one wake-up.
    struct Batch {
        // Shared ownership keeps the callbacks object alive if its client is disposed between
        // gathering and delivery.
        std::shared_ptr<MidiCallbacks> to;
        std::uint64_t connectionRef = 0;
        Address from;
        std::vector<std::uint32_t> words;
    };

    // The tables, and every sequencer call except reading input, which only
    // the reader thread does.
    std::mutex m;
    // Set at the first attempt, successful or not: a failure is remembered in missing and answered
    // again without another try.
    bool opened = false;
    std::optional<std::string> missing;
    snd_seq_t* seq = nullptr;
    int announcePort = -1;
    // One counter numbers clients, ports and endpoints. It starts at 1 because 0 means none, and
    // is not wound back when something goes away, which keeps old references from matching new
    // things.
    MidiRef nextRef = 1;
    std::map<MidiClientRef, Client> clients;
    std::map<MidiPortRef, Port> ports;
    // Incoming events name our port by the sequencer's number, and this leads from that number to
    // our reference.
    std::map<int, MidiPortRef> portOfAlsa;
    // This map and addressOf mirror each other, so an entry is added to or removed from both under
    // the same lock.
    std::map<Address, MidiEndpointRef> refOf;
    std::map<MidiEndpointRef, Address> addressOf;
    // Our input port's number → source address → the connection's reference value.
    std::map<int, std::map<Address, std::uint64_t>> connections;
    QueuePtr reader;
    std::unique_ptr<ReadSource> watch;

    // Reader thread only.
    bool draining = false;
    std::map<std::pair<int, Address>, MidiUmpWriter> writers;  // per input port and source

    ~Impl() { shutdown(); }

    MidiStatus openLocked() {
        if (opened) return missing ? missingStatus(*missing) : MidiStatus{};
        opened = true;
        struct stat st{};
        // Looking for the device first gives a computer without a sequencer a plain reason instead
        // of a library error.
        if (::stat(sequencerDevice, &st) != 0) {
            missing = std::string("MIDI is off: this computer has no ALSA sequencer (") + sequencerDevice +
                      " is missing) — Parlane runs without MIDI";
            return missingStatus(*missing);
        }
        // Non-blocking mode is what lets drain() read until -EAGAIN; a blocking handle would hold
        // the reader in its loop once the input is empty.
        const int err = snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
        if (err < 0) {
            seq = nullptr;
            missing = "MIDI is off: the ALSA sequencer could not be opened (" + alsaError(err) +
                      ") — Parlane runs without MIDI";
            return missingStatus(*missing);
        }
        snd_seq_set_client_name(seq, "Parlane");
        snd_seq_set_input_buffer_size(seq, inputBufferBytes);
        announcePort = snd_seq_create_simple_port(seq, "announcements",
                                                  SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                                  SND_SEQ_PORT_TYPE_APPLICATION);
        // Subscribing to the system client's announce port makes arrivals and exits come in as
        // ordinary events, which drain() tells apart by their destination port.
        if (announcePort >= 0) {
            snd_seq_connect_from(seq, announcePort, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
        }
        pollfd pfd{};
        if (snd_seq_poll_descriptors(seq, &pfd, 1, POLLIN) == 1) {
            reader = DispatchQueue::create("parlane.midi");
            // The handler belongs to watch, which belongs to this object, so a strong pointer in
            // it would form a cycle and the object would never be freed.
            std::weak_ptr<Impl> weak = shared_from_this();
            watch = reader->readSource(pfd.fd, [weak] {
                if (auto self = weak.lock()) self->drain();
            });
        }
        return {};
    }

    // Runs from both destructors; a second call finds the pointers empty and does nothing. The
    // watch is moved out under the lock but cancelled outside it, because the drain that cancel()
    // waits for may itself need m. The sequencer is closed last, when no drain can still be
    // reading from it.
    void shutdown() {
        std::unique_ptr<ReadSource> w;
        QueuePtr r;
        {
            std::lock_guard lock(m);
            w = std::move(watch);
            r = std::move(reader);
        }
        if (w) w->cancel();  // waits for a drain that is running
        w.reset();
        r.reset();
        std::lock_guard lock(m);
        if (seq) snd_seq_close(seq);
        seq = nullptr;
    }

    // Locked. The endpoint at an address, with a new reference when the
    // address is new to us.
    MidiEndpointRef endpointFor(Address a) {
        auto it = refOf.find(a);
        // A known address keeps its reference. If (24, 0) is 7, it stays 7 until forget() removes
        // it; if nextRef is 12 when the address is next seen, it becomes 12, and 7 leads nowhere.
        if (it != refOf.end()) return it->second;
        const MidiEndpointRef ref = nextRef++;
        refOf[a] = ref;
        addressOf[ref] = a;
        return ref;
    }

    // Locked. The port at this address is gone: whatever comes there next is
    // another endpoint.
    void forget(Address a) {
        auto it = refOf.find(a);
        if (it != refOf.end()) {
            addressOf.erase(it->second);
            refOf.erase(it);
        }
        // The connection values go too, for all our input ports, so that events from a later port
        // at this address are not passed on under the old source's value. The new port must be
        // connected afresh.
        for (auto& entry : connections) entry.second.erase(a);
    }

    // Addresses are collected first, because forget() erases from refOf and would invalidate the
    // iterator of a loop over it.
    void forgetClient(int client) {
        std::vector<Address> gone;
        for (const auto& entry : refOf) {
            if (entry.first.first == client) gone.push_back(entry.first);
        }
        for (const auto& a : gone) forget(a);
    }

    // Reader thread.
    void announce(const snd_seq_event_t& ev) {
        const Address a{ev.data.addr.client, ev.data.addr.port};
        std::lock_guard lock(m);
        // Arrivals and changes need no work in the tables: a new port gets its reference when
        // enumerate() first meets it. They still lead to a notice, because drain() marks the
        // change itself.
        if (ev.type == SND_SEQ_EVENT_PORT_EXIT) forget(a);
        else if (ev.type == SND_SEQ_EVENT_CLIENT_EXIT) forgetClient(a.first);
        else return;
        // A writer left behind could carry an unfinished message from the old port into the stream
        // of the next one at that address.
        for (auto it = writers.begin(); it != writers.end();) {
            const Address& from = it->first.second;
            const bool gone = ev.type == SND_SEQ_EVENT_CLIENT_EXIT ? from.first == a.first : from == a;
            it = gone ? writers.erase(it) : std::next(it);
        }
    }

    // Reader thread. Announcements were lost with an overflow, so no address
    // of another program can be trusted to be the port it was: every one is
    // looked at afresh, under a new reference.
    void forgetOthers() {
        std::lock_guard lock(m);
        // Our own addresses stay, since this program creates and deletes those ports itself.
        // Connections to other programs' sources are dropped with their addresses and have to be
        // made again after the notice.
        const int own = seq ? snd_seq_client_id(seq) : -1;
        std::vector<int> others;
        for (const auto& entry : refOf) {
            if (entry.first.first != own) others.push_back(entry.first.first);
        }
        // A client with several known ports appears here several times; the later passes find
        // nothing left to forget.
        for (const int client : others) forgetClient(client);
        writers.clear();
    }

    // Reader thread: everything the sequencer has for us now.
    void drain() {
        if (draining || !seq) return;
        draining = true;
        // Taken once per wake-up, so all packets gathered in this pass carry the same timestamp.
        const MonoTime now = monoNow();
        std::vector<Batch> batches;
        bool changed = false;
        bool dead = false;
        for (;;) {
            snd_seq_event_t* ev = nullptr;
            const int r = snd_seq_event_input(seq, &ev);
            if (r == -EAGAIN) break;
            if (r == -ENOSPC) {
                // Our input overflowed and was emptied.
                forgetOthers();
                changed = true;
                continue;
            }
            if (r < 0) {
                dead = true;
                break;
            }
            if (!ev) continue;
            // Events for the announcement port end here and are never treated as music; those that
            // do not come from the system client are ignored.
            if (ev->dest.port == announcePort) {
                if (ev->source.client == SND_SEQ_CLIENT_SYSTEM) {
                    announce(*ev);
                    changed = true;
                }
                continue;
            }
            const Address from{ev->source.client, ev->source.port};
            std::shared_ptr<MidiCallbacks> to;
            std::uint64_t connectionRef = 0;
            {
                // The lock covers just the lookup. What is needed later is copied out, since the
                // tables may change as soon as it is released.
                std::lock_guard lock(m);
                auto p = portOfAlsa.find(ev->dest.port);
                if (p == portOfAlsa.end()) continue;
                const Port& port = ports[p->second];
                if (port.kind != PortKind::input) continue;
                auto c = connections.find(port.alsaPort);
                if (c == connections.end()) continue;
                auto s = c->second.find(from);
                if (s == c->second.end()) continue;  // only what we connected is heard
                to = port.callbacks;
                connectionRef = s->second;
            }
            // The writer is made on first use and kept between wake-ups, so a SysEx spread over
            // several events continues where it stopped. Keying it by port and source keeps
            // interleaved streams apart.
            auto words = MidiAlsaCodec::umpOf(*ev, writers[{ev->dest.port, from}]);
            if (words.empty()) continue;
            // Joins words to the last batch and no earlier one, which preserves the order between
            // sources. Events from A, A, B, A give three batches: two events of A, one of B, one
            // of A.
            if (!batches.empty() && batches.back().to == to && batches.back().from == from) {
                auto& w = batches.back().words;
                w.insert(w.end(), words.begin(), words.end());
            } else {
                batches.push_back({to, connectionRef, from, std::move(words)});
            }
        }
        draining = false;
        if (dead) {
            std::lock_guard lock(m);
            if (watch) watch->cancel();
        }
        // Delivery happens without m, so a callback may call back into this system. Music goes out
        // before the notice, and several announcements in one pass make a single notice for each
        // client.
        for (const auto& b : batches) b.to->receiveNow(MidiUmpWriter::packets(b.words, now), b.connectionRef);
        if (changed) {
            std::vector<std::shared_ptr<MidiCallbacks>> listeners;
            {
                std::lock_guard lock(m);
                for (const auto& c : clients) listeners.push_back(c.second.callbacks);
            }
            for (const auto& l : listeners) l->notifyNow(MidiNotice::setupChanged);
        }
    }

    // Handles the announcements already waiting, so that the tables are up
    // to date before an endpoint is looked up.
    void catchUp() {
        QueuePtr r;
        {
            std::lock_guard lock(m);
            r = reader;
        }
        // sync() waits for the drain, which takes m, so the lock must be free by now. On the
        // reader's own thread, as in a callback, waiting for the queue would mean waiting for
        // itself, so the step is skipped.
        if (r && !r->isCurrent()) r->sync([this] { drain(); });
    }

    std::vector<MidiEndpointRef> enumerate(bool wantSources) {
        {
            // Listing may be the first call made, so it opens the sequencer. The lock is then
            // released for catchUp() and taken again, which is why seq is checked once more below.
            std::lock_guard lock(m);
            if (!openLocked().ok()) return {};
        }
        catchUp();
        std::lock_guard lock(m);
        std::vector<MidiEndpointRef> out;
        if (!seq) return out;
        // Both bits are required: a port must allow reading or writing and also let others
        // subscribe. From the sequencer's view a source is a port one reads from, and a
        // destination one that is written to.
        const unsigned want = wantSources ? (SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ)
                                          : (SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
        ClientInfo ci;
        PortInfo pi;
        // The query functions return the next entry after the number given, so -1 starts before
        // the first client, and below before the first port.
        snd_seq_client_info_set_client(ci.p, -1);
        while (snd_seq_query_next_client(seq, ci.p) >= 0) {
            const int client = snd_seq_client_info_get_client(ci.p);
            if (client == SND_SEQ_CLIENT_SYSTEM) continue;
            snd_seq_port_info_set_client(pi.p, client);
            snd_seq_port_info_set_port(pi.p, -1);
            while (snd_seq_query_next_port(seq, pi.p) >= 0) {
                const unsigned caps = snd_seq_port_info_get_capability(pi.p);
                // NO_EXPORT hides our input, output and announcement ports; our virtual sources
                // lack that bit and are listed.
                if ((caps & want) != want || (caps & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
                out.push_back(endpointFor({client, snd_seq_port_info_get_port(pi.p)}));
            }
        }
        return out;
    }

    // Locked.
    MidiResult<MidiPortRef> createPort(MidiClientRef client, const std::string& name, PortKind kind,
                                       ReceiveFn receive) {
        MidiResult<MidiPortRef> out;
        // The fallback text serves when the sequencer is not open though no reason was recorded,
        // as after shutdown().
        if (!seq) {
            out.status = missingStatus(missing.value_or("MIDI is off"));
            return out;
        }
        auto c = clients.find(client);
        if (c == clients.end()) {
            out.status = MidiStatus::failed("the MIDI client is gone");
            return out;
        }
        unsigned caps = 0;
        unsigned type = SND_SEQ_PORT_TYPE_APPLICATION;
        const char* what = "";
        switch (kind) {
        // Capabilities are seen from outside: others write to our input port and read from our
        // output port, so the flags look reversed.
        case PortKind::input:
            caps = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT;
            what = "MIDI input port '";
            break;
        case PortKind::output:
            caps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_NO_EXPORT;
            what = "MIDI output port '";
            break;
        // SUBS_READ without NO_EXPORT makes this the one kind of port that other programs can find
        // and subscribe to.
        case PortKind::source:
            caps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
            type |= SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SOFTWARE;
            what = "virtual MIDI source '";
            break;
        }
        const int alsaPort = snd_seq_create_simple_port(seq, name.c_str(), caps, type);
        if (alsaPort < 0) {
            out.status = MidiStatus::failed("could not create the " + std::string(what) + name + "' (" +
                                            alsaError(alsaPort) + ")");
            return out;
        }
        const MidiPortRef ref = nextRef++;
        Port port{client, alsaPort, kind, nullptr};
        if (kind == PortKind::input) {
            port.callbacks = std::make_shared<MidiCallbacks>();
            port.callbacks->receive = std::move(receive);
        }
        if (kind == PortKind::source) {
            // The port's reference doubles as its endpoint reference, so sources() returns the
            // same number that sendFromSource() looks up in ports. Forgetting first matters
            // because ALSA may hand out a port number used before, whose old entry would otherwise
            // remain in addressOf.
            const Address a{snd_seq_client_id(seq), alsaPort};
            forget(a);
            refOf[a] = ref;
            addressOf[ref] = a;
        }
        ports[ref] = std::move(port);
        portOfAlsa[alsaPort] = ref;
        c->second.ports.push_back(ref);
        out.value = ref;
        return out;
    }

    // Locked. Sends already-encoded events from one of our ports.
    MidiStatus output(const MidiAlsaCodec::Events& encoded, int fromPort, std::optional<Address> to) {
        // Each event is copied before it is addressed, so the encoded list stays as it was.
        // Without a destination the event goes to the port's subscribers. Sending is direct, past
        // queue and output buffer, and stops at the first error; events before it have already
        // gone out.
        for (auto ev : encoded.events) {
            snd_seq_ev_set_source(&ev, fromPort);
            if (to) snd_seq_ev_set_dest(&ev, to->first, to->second);
            else snd_seq_ev_set_subs(&ev);
            snd_seq_ev_set_direct(&ev);
            const int r = snd_seq_event_output_direct(seq, &ev);
            if (r < 0) return MidiStatus::failed("the MIDI message could not be sent (" + alsaError(r) + ")");
        }
        return {};
    }
};

AlsaMidiSystem::AlsaMidiSystem() : impl_(std::make_shared<Impl>()) {}

// Shuts down explicitly because a running handler may hold the last strong pointer for a moment,
// and the reader should stop now, not whenever that is released.
AlsaMidiSystem::~AlsaMidiSystem() { impl_->shutdown(); }

// Opens the sequencer if nobody has yet, since the answer is not known before the first attempt.
std::optional<std::string> AlsaMidiSystem::missingReason() {
    std::lock_guard lock(impl_->m);
    impl_->openLocked();
    return impl_->missing;
}

// The name goes unused: to ALSA the program is one client, and the layer's clients exist just in
// these tables.
MidiResult<MidiClientRef> AlsaMidiSystem::createClient(const std::string&, NotifyFn notify) {
    MidiResult<MidiClientRef> out;
    std::lock_guard lock(impl_->m);
    out.status = impl_->openLocked();
    if (!out.ok()) return out;
    const MidiClientRef ref = impl_->nextRef++;
    auto callbacks = std::make_shared<MidiCallbacks>();
    callbacks->notify = std::move(notify);
    impl_->clients[ref] = {std::move(callbacks), {}};
    out.value = ref;
    return out;
}

MidiResult<MidiPortRef> AlsaMidiSystem::createInputPort(MidiClientRef client, const std::string& name,
                                                        ReceiveFn receive) {
    std::lock_guard lock(impl_->m);
    return impl_->createPort(client, name, Impl::PortKind::input, std::move(receive));
}

MidiResult<MidiPortRef> AlsaMidiSystem::createOutputPort(MidiClientRef client, const std::string& name) {
    std::lock_guard lock(impl_->m);
    return impl_->createPort(client, name, Impl::PortKind::output, nullptr);
}

MidiResult<MidiEndpointRef> AlsaMidiSystem::createSource(MidiClientRef client, const std::string& name) {
    std::lock_guard lock(impl_->m);
    return impl_->createPort(client, name, Impl::PortKind::source, nullptr);
}

// Tables are cleared under the lock, so the reader finds no route to these ports afterwards. The
// callbacks are collected and disposed of once the lock is released, because one that is running
// may need m to finish. An unknown reference is ignored, which makes a second call harmless.
void AlsaMidiSystem::disposeClient(MidiClientRef client) {
    std::vector<std::shared_ptr<MidiCallbacks>> gone;
    {
        std::lock_guard lock(impl_->m);
        auto c = impl_->clients.find(client);
        if (c == impl_->clients.end()) return;
        gone.push_back(c->second.callbacks);
        for (const MidiPortRef ref : c->second.ports) {
            auto p = impl_->ports.find(ref);
            if (p == impl_->ports.end()) continue;
            if (impl_->seq) snd_seq_delete_simple_port(impl_->seq, p->second.alsaPort);
            impl_->portOfAlsa.erase(p->second.alsaPort);
            impl_->connections.erase(p->second.alsaPort);
            // Must come before the port's entry is erased, as it still reads the port number from
            // it.
            if (p->second.kind == Impl::PortKind::source) {
                impl_->forget({impl_->seq ? snd_seq_client_id(impl_->seq) : -1, p->second.alsaPort});
            }
            if (p->second.callbacks) gone.push_back(p->second.callbacks);
            impl_->ports.erase(p);
        }
        impl_->clients.erase(c);
    }
    for (const auto& cb : gone) cb->dispose();
}

std::vector<MidiEndpointRef> AlsaMidiSystem::sources() { return impl_->enumerate(true); }

std::vector<MidiEndpointRef> AlsaMidiSystem::destinations() { return impl_->enumerate(false); }

std::optional<std::string> AlsaMidiSystem::displayName(MidiEndpointRef endpoint) {
    std::lock_guard lock(impl_->m);
    auto a = impl_->addressOf.find(endpoint);
    if (a == impl_->addressOf.end() || !impl_->seq) return std::nullopt;
    const Address address = a->second;
    PortInfo pi;
    // A failed query means the port has gone before its exit was handled, so the address is
    // forgotten here and the reference stops working at once.
    if (snd_seq_get_any_port_info(impl_->seq, address.first, address.second, pi.p) < 0) {
        impl_->forget(address);
        return std::nullopt;
    }
    std::string name = snd_seq_port_info_get_name(pi.p);
    if (name.empty()) {
        ClientInfo ci;
        if (snd_seq_get_any_client_info(impl_->seq, address.first, ci.p) >= 0) {
            name = snd_seq_client_info_get_name(ci.p);
        }
    }
    return name;
}

MidiStatus AlsaMidiSystem::connectSource(MidiPortRef inPort, MidiEndpointRef source, std::uint64_t connectionRef) {
    // An exit still waiting in the input would leave a stale address in the table, and the
    // connection could go to a different port that has since taken it.
    impl_->catchUp();
    std::lock_guard lock(impl_->m);
    auto p = impl_->ports.find(inPort);
    if (p == impl_->ports.end() || p->second.kind != Impl::PortKind::input || !impl_->seq) {
        return MidiStatus::failed("the MIDI input port is gone");
    }
    auto a = impl_->addressOf.find(source);
    if (a == impl_->addressOf.end()) return MidiStatus::failed("the MIDI source is no longer there");
    const Address from = a->second;
    const int r = snd_seq_connect_from(impl_->seq, p->second.alsaPort, from.first, from.second);
    // Connecting twice is accepted, and the newer connectionRef replaces the older one. As m is
    // held until the value is stored, an event arriving right after the subscription waits in
    // drain() and still finds its entry.
    if (r < 0 && r != -EBUSY) {  // EBUSY: already connected
        return MidiStatus::failed("could not connect to the MIDI source (" + alsaError(r) + ")");
    }
    impl_->connections[p->second.alsaPort][from] = connectionRef;
    return {};
}

MidiStatus AlsaMidiSystem::disconnectSource(MidiPortRef inPort, MidiEndpointRef source) {
    std::lock_guard lock(impl_->m);
    auto p = impl_->ports.find(inPort);
    if (p == impl_->ports.end() || p->second.kind != Impl::PortKind::input || !impl_->seq) {
        return MidiStatus::failed("the MIDI input port is gone");
    }
    auto a = impl_->addressOf.find(source);
    if (a == impl_->addressOf.end()) return MidiStatus::failed("the MIDI source is no longer there");
    auto& heard = impl_->connections[p->second.alsaPort];
    // Our entry goes first, so even if the sequencer then refuses, nothing more from this source
    // is passed on. A subscription that is already gone (ENOENT) counts as success.
    if (heard.erase(a->second) == 0) return MidiStatus::failed("the MIDI source is not connected");
    const int r = snd_seq_disconnect_from(impl_->seq, p->second.alsaPort, a->second.first, a->second.second);
    if (r < 0 && r != -ENOENT) {
        return MidiStatus::failed("could not disconnect the MIDI source (" + alsaError(r) + ")");
    }
    return {};
}

MidiStatus AlsaMidiSystem::send(MidiPortRef outPort, MidiEndpointRef destination,
                                std::span<const std::uint8_t> bytes) {
    // Encoding needs no table and is done before locking. Malformed bytes are therefore reported
    // ahead of a missing port, and none of them are sent.
    const auto encoded = MidiAlsaCodec::eventsFor(bytes);
    if (!encoded.ok()) return MidiStatus::failed(encoded.reason);
    std::lock_guard lock(impl_->m);
    if (!impl_->seq) return missingStatus(impl_->missing.value_or("MIDI is off"));
    auto p = impl_->ports.find(outPort);
    if (p == impl_->ports.end() || p->second.kind != Impl::PortKind::output) {
        return MidiStatus::failed("the MIDI output port is gone");
    }
    auto a = impl_->addressOf.find(destination);
    if (a == impl_->addressOf.end()) return MidiStatus::failed("the MIDI destination is no longer there");
    return impl_->output(encoded, p->second.alsaPort, a->second);
}

MidiStatus AlsaMidiSystem::sendFromSource(MidiEndpointRef virtualSource, std::span<const std::uint8_t> bytes) {
    const auto encoded = MidiAlsaCodec::eventsFor(bytes);
    if (!encoded.ok()) return MidiStatus::failed(encoded.reason);
    std::lock_guard lock(impl_->m);
    if (!impl_->seq) return missingStatus(impl_->missing.value_or("MIDI is off"));
    // Looked up in ports rather than addressOf: another program's source has an endpoint reference
    // but no port entry, so it cannot be sent from.
    auto p = impl_->ports.find(virtualSource);
    if (p == impl_->ports.end() || p->second.kind != Impl::PortKind::source) {
        return MidiStatus::failed("the virtual MIDI source is gone");
    }
    return impl_->output(encoded, p->second.alsaPort, std::nullopt);
}

} // namespace platform
