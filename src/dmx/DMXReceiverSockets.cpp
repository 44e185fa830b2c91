// The receiver's sockets: applying a configuration (rebuild the sockets of
// the interfaces that changed, keep the others and change their
// memberships), opening one socket, closing them.
// Everything but configure() and settle() runs on the receive queue.
#include "dmx/DMXReceiverSockets.h"

#include "dmx/DMXReceiverTables.h"
#include "net/BoundUDPSocket.h"
#include "net/NetIfaces.h"
#include "platform/Dispatch.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Order counts: the same interfaces listed in another order compare unequal. That only gets a
// configuration past the early return in apply(); the rebuild decision goes by name through
// listeningFor(), so reordering alone rebuilds no socket.
bool sameIfaces(const std::vector<NetInterface>& a, const std::vector<NetInterface>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const NetInterface& x, const NetInterface& y) {
        return x.name == y.name && x.ip == y.ip && x.netmask == y.netmask;
    });
}

std::string listOf(const std::vector<NetInterface>& ifaces) {
    std::string s = "[";
    for (std::size_t i = 0; i < ifaces.size(); ++i) s += (i ? ", \"" : "\"") + ifaces[i].name + "\"";
    return s + "]";
}

std::string listOf(const std::set<int>& universes) {
    std::string s = "[";
    for (int u : universes) s += (s.size() > 1 ? ", " : "") + std::to_string(u);
    return s + "]";
}

} // namespace

// The channels are compared here but not in Listening::sameSockets(), so a change of channels
// alone is applied without closing a socket.
bool DMXReceiver::Config::operator==(const Config& o) const {
    return sameIfaces(artIfaces, o.artIfaces) && sameIfaces(sacnIfaces, o.sacnIfaces) &&
           artUniverses == o.artUniverses && sacnUniverses == o.sacnUniverses && channels == o.channels &&
           artPort == o.artPort && sacnPort == o.sacnPort && sameIfaces(presenceIfaces, o.presenceIfaces) &&
           sacnWatched == o.sacnWatched;
}

DMXReceiver::DMXReceiver(TxLedger& ledger, Timing timing)
    : timing_(timing), ledger_(ledger), index_(std::make_unique<Index>()), tables_(std::make_unique<Tables>()) {}

DMXReceiver::~DMXReceiver() {
    // The queue is made by the first configure(), so without one no reader and no timer were ever
    // started.
    if (!queue_) return;
    // Every source and the timer stop on the queue itself, so no handler is
    // running or starts once this returns.
    queue_->sync([this] {
        // Dropped before anything else: tasks and handlers hold only a weak reference to it, so
        // one that is queued behind this step fails its lock() and leaves the receiver alone.
        alive_.reset();
        if (silenceTimer_) silenceTimer_->cancel();
        for (auto& r : readers_) {
            // Copied out because the readers are destroyed below, possibly before the cancel
            // handler runs.
            const int fd = r->socket.fd;
            r->source->cancel([fd] { ::close(fd); });
        }
        readers_.clear();
    });
    queue_->sync([] {});  // the cancel handlers above have closed their sockets
}

// Returns before the configuration is applied; the task keeps its own copy, so the caller's may
// change or go at once.
void DMXReceiver::configure(const Config& config) {
    if (!queue_) queue_ = platform::DispatchQueue::create("parlane.dmx.rx");
    std::weak_ptr<int> alive = alive_;
    queue_->async([this, alive, config] {
        if (alive.lock()) apply(config);
    });
}

// An empty task waits its turn behind those already queued. The reopen of a rebuild is queued by
// apply() itself, so a settle() that was already waiting by then can return before the new sockets
// are open.
void DMXReceiver::settle() {
    if (queue_) queue_->sync([] {});
}

// Tells apply() that an unchanged configuration is still worth applying: an open failed, or an
// interface holds another number of groups than wanted. With 3 groups wanted and one join refused,
// 2 are held and the next configure() tries again.
bool DMXReceiver::retryPending() const {
    if (!failedOpens_.empty()) return true;
    const auto wanted = sacnGroupsWanted();
    for (const auto& s : sacnSockets_) {
        const std::string key(dmxrx::wireNameOf(s.iface));
        // Counted per interface name and not per socket, since one interface's groups may be
        // spread over several sockets.
        if (groupsHeld(key) != wanted.size()) return true;
    }
    return false;
}

// The universes are left out on purpose of this comparison: a change of them is met by joining and
// leaving groups on the sockets kept.
bool DMXReceiver::Listening::sameSockets(const Listening& o) const {
    return iface.name == o.iface.name && iface.ip == o.iface.ip && iface.netmask == o.iface.netmask &&
           index == o.index && art == o.art && sacn == o.sacn && presence == o.presence && artPort == o.artPort &&
           sacnPort == o.sacnPort;
}

// Folds the three lists into one entry per interface name. An interface in both the Art-Net and
// sACN lists gives a single entry with both flags set, and its address comes from the list that
// named it first.
std::map<std::string, DMXReceiver::Listening> DMXReceiver::listeningFor(const Config& config) {
    std::map<std::string, Listening> out;
    const auto entry = [&](const NetInterface& i) -> Listening& {
        auto [it, made] = out.try_emplace(i.name);
        if (made) {
            it->second.iface = i;
            // An interface that went and came back under the same name usually has a new kernel
            // index, and the sockets tied to the old one must be replaced. The result is 0 when
            // the kernel knows no such name.
            it->second.index = ::if_nametoindex(i.name.c_str());
            it->second.artPort = config.artPort;
            it->second.sacnPort = config.sacnPort;
        }
        return it->second;
    };
    for (const auto& i : config.artIfaces) entry(i).art = true;
    for (const auto& i : config.sacnIfaces) entry(i).sacn = true;
    for (const auto& i : config.presenceIfaces) {
        auto& l = entry(i);
        // Presence is listened for on the Art-Net port, so an interface that has an Art-Net socket
        // needs no second one. This relies on the Art-Net list being walked first.
        if (!l.art) l.presence = true;
    }
    return out;
}

void DMXReceiver::apply(const Config& config) {
    // Only the interfaces whose sockets would differ are rebuilt: one that
    // came, went, changed its address, netmask or kernel index, or what it
    // listens to. The others keep their sockets and everything heard there.
    const auto wanted = listeningFor(config);
    std::vector<std::string> rebuilt;
    for (const auto& [name, held] : listening_) {
        const auto w = wanted.find(name);
        if (w == wanted.end() || !w->second.sameSockets(held)) rebuilt.push_back(name);
    }
    // The first pass took the names held that went or differ; this one takes only names not held,
    // so no name is listed twice.
    for (const auto& [name, w] : wanted)
        if (!listening_.contains(name)) rebuilt.push_back(name);
    // The same configuration can still need work: a changed kernel index fills the rebuilt list,
    // and a refused bind or join makes retryPending() true.
    if (config == config_ && rebuilt.empty() && !retryPending()) return;

    // Kept from before setConfig(), to tell which universes are new and to word the reports.
    const Config old = config_;
    setConfig(config);
    std::set<std::string> ips;
    // Without the display names: those may wait on the system bus.
    for (const auto& i : NetIfaces::bare())
        if (!i.ip.empty()) ips.insert(i.ip);
    setLocalIPs(std::move(ips));
    // A universe declared now begins to be listened to on the sockets kept.
    const auto now = platform::monoNow();
    // Universes that stay keep their start time. Going from {1, 2} to {2, 3} forgets 1, leaves 2
    // as it was and stamps 3 with now.
    std::erase_if(universeListenSince_, [&](const auto& e) { return !config.sacnUniverses.contains(e.first); });
    for (int u : config.sacnUniverses)
        if (!old.sacnUniverses.contains(u)) universeListenSince_[u] = now;

    if (rebuilt.empty()) {
        // Only what failed is tried again; the sockets, their frames and
        // arbitration stay.
        retryFailedOpens();
        // Looked up after the retry, which may have added the first sACN socket. The report counts
        // the groups of this one interface, not of them all.
        const std::string first = sacnSockets_.empty() ? "" : std::string(dmxrx::wireNameOf(sacnSockets_[0].iface));
        const std::size_t before = sacnSockets_.empty() ? 0 : groupsHeld(first);
        updateSACNMemberships();
        const std::size_t after = sacnSockets_.empty() ? 0 : groupsHeld(first);
        report("system", "dmx: configure: universes only " + listOf(old.sacnUniverses) + " → " +
                             listOf(config.sacnUniverses) + " — kept the sockets, memberships " +
                             std::to_string(before) + " → " + std::to_string(after));
        return;
    }

    std::sort(rebuilt.begin(), rebuilt.end());
    std::string names = "[";
    for (std::size_t i = 0; i < rebuilt.size(); ++i) names += (i ? ", \"" : "\"") + rebuilt[i] + "\"";
    names += "]";
    report("system", "dmx: configure: rebuilding sockets of " + names + " — sacn ifaces " + listOf(old.sacnIfaces) +
                         " → " + listOf(config.sacnIfaces) + ", art " + listOf(old.artIfaces) + " → " +
                         listOf(config.artIfaces) + ", universes " + listOf(old.sacnUniverses) + " → " +
                         listOf(config.sacnUniverses));
    for (const auto& name : rebuilt) {
        // Closing also drops the interface's failed opens, so the retry after this loop cannot
        // open a socket that the reopen is going to open too.
        closeInterface(name);
        forgetInterface(name);
        listening_.erase(name);
        // The name may still be waiting from an earlier rebuild; if it is no longer wanted it must
        // not be opened.
        toOpen_.erase(name);
        if (const auto w = wanted.find(name); w != wanted.end()) {
            listening_.emplace(name, w->second);
            toOpen_.insert(name);
        }
    }
    // The interfaces kept follow the new universes and retry what failed.
    retryFailedOpens();
    updateSACNMemberships();

    // Two rebuilds in quick succession queue two reopens. The first finds the number moved on and
    // returns with toOpen_ untouched, so the second opens the interfaces of both.
    const std::int64_t generation = ++configGeneration_;
    std::weak_ptr<int> alive = alive_;
    // The reopen runs after this step; sockets cancelled above may still be
    // open then, and address reuse lets the new ones bind beside them.
    queue_->async([this, alive, generation] {
        if (alive.lock()) reopen(generation);
    });
}

void DMXReceiver::reopen(std::int64_t generation) {
    if (generation != configGeneration_) return;  // a later rebuild superseded this one (and opens these too)
    // Taken as a whole and left empty: an Art-Net or sACN open that fails from here on is
    // remembered in failedOpens_, not here.
    const auto open = std::exchange(toOpen_, {});
    const Config& config = config_;
    for (const auto& i : config.artIfaces)
        if (open.contains(i.name)) openSocket(config.artPort, i, false, false);
    for (const auto& i : config.sacnIfaces)
        if (open.contains(i.name)) openSocket(config.sacnPort, i, true, false);
    for (const auto& i : config.presenceIfaces) {
        if (!open.contains(i.name)) continue;
        // The flag decides, not the list: an interface also listed for Art-Net has it unset and
        // already got its socket on that port above.
        const auto l = listening_.find(i.name);
        if (l != listening_.end() && l->second.presence) openSocket(config.artPort, i, false, true);
    }
    // The index the sockets were tied to is the one the kernel has now.
    for (const auto& name : open)
        if (const auto l = listening_.find(name); l != listening_.end())
            l->second.index = ::if_nametoindex(name.c_str());
    // Does nothing when the timer already runs, so each reopen may call it.
    watchForSilence();
}

void DMXReceiver::closeInterface(const std::string& name) {
    // Collected first because closeReader() erases from readers_, which would upset a loop over
    // it.
    std::vector<int> fds;
    for (const auto& r : readers_)
        if (r->socket.iface && r->socket.iface->name == name) fds.push_back(r->socket.fd);
    for (int fd : fds) closeReader(fd);
    std::erase_if(sacnSockets_, [&](const SACNSocket& s) { return s.iface && s.iface->name == name; });
    std::erase_if(failedOpens_, [&](const Failed& f) { return f.iface && f.iface->name == name; });
    artRxFD_.erase(name);
}

void DMXReceiver::forgetInterface(const std::string& name) {
    {
        // The tables point into the frames: both go together.
        std::lock_guard l(frameLock_);
        if (const auto w = tables_->wires.find(name); w != tables_->wires.end()) tables_->wires.erase(w);
        if (const auto o = tables_->observed.find(name); o != tables_->observed.end()) tables_->observed.erase(o);
        if (const auto s = tables_->subscribers.find(name); s != tables_->subscribers.end())
            tables_->subscribers.erase(s);
        std::erase_if(frames_, [&](const auto& f) { return f.first.iface == name; });
    }
    // Taken only after the frame lock is released, so the two locks are never held together here.
    std::lock_guard l(presenceLock_);
    if (const auto p = presenceMap_.find(name); p != presenceMap_.end()) presenceMap_.erase(p);
}

void DMXReceiver::retryFailedOpens() {
    // The list is moved out before the loop, as openSocket() appends to failedOpens_ when an open
    // fails again. Presence-only opens are never recorded there, hence the fixed false below.
    const auto failed = std::exchange(failedOpens_, {});
    for (const auto& f : failed) openSocket(f.port, f.iface, f.sacn, false);
}

int DMXReceiver::newReceiveSocket(std::uint16_t port, const std::optional<NetInterface>& iface) {
    const int fd = boundUDPSocket(port, iface, true, false);
    if (fd < 0) return fd;
    const int zero = 0;
    // Without this a socket also takes the groups other sockets joined.
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_ALL, &zero, sizeof zero);
    // Holds the figure of the socket opened last, and stays as it was when nothing was granted.
    if (const int granted = raiseReceiveBuffer(fd); granted > 0) rcvbufGranted_ = granted;
    return fd;
}

// Returns the descriptor, or -1 once the failure is noted. With quietly set, as a rebind after
// silence does, the opening and joining lines are left out, but a failed bind is still reported.
int DMXReceiver::openSocket(std::uint16_t port, const std::optional<NetInterface>& iface, bool sacn,
                            bool presenceOnly, bool quietly) {
    const std::string key(dmxrx::wireNameOf(iface));
    const int fd = newReceiveSocket(port, iface);
    if (fd < 0) {
        // Copied at once, since the calls that follow may change errno.
        const int error = errno;
        if (!presenceOnly) failedOpens_.push_back({port, iface, sacn});
        // One entry per port and interface holds the error last said. The same error again stays
        // silent, while a different one is reported and replaces it.
        auto [said, first] = bindErrors_.try_emplace({port, key}, error);
        if (!first && said->second == error) return -1;  // still taken for the reason said
        said->second = error;
        report("system", "dmx: could NOT bind " + std::to_string(port) + " on " + key + " (" +
                             std::strerror(error) + ")");
        if (!presenceOnly) report("fault", "DMX: cannot bind UDP " + std::to_string(port) + " on " + key);
        return -1;
    }
    // A bind that worked clears the record, so a later failure is said anew even for the same
    // reason.
    bindErrors_.erase({port, key});
    if (!sacn && !presenceOnly && iface) artRxFD_[iface->name] = fd;
    addReader({fd, iface, sacn, presenceOnly, iface ? ::if_nametoindex(iface->name.c_str()) : 0u});
    if (sacn) {
        sacnSockets_.push_back({fd, iface, {}, false});
        // The silence watch counts from the later of this and the last packet heard: a socket
        // opened 5 s ago on an interface last heard 60 s ago has been silent for 5 s.
        socketOpenedAt_[key] = platform::monoNow();
        if (!quietly)
            report("system", "dmx: opened sACN socket fd " + std::to_string(fd) + " on " + key + " (" +
                                 (iface && !iface->ip.empty() ? iface->ip : std::string("0.0.0.0")) + ") port " +
                                 std::to_string(port));
        const JoinResult r = joinGroups(key, iface);
        if (!quietly)
            report("system", "dmx: joined " + std::to_string(groupsHeld(key)) + " group(s) on " + key + " — " +
                                 (r.refused ? "AT LEAST ONE REFUSED" : "kernel took them all"));
        reportJoins(key, r);
    }
    return fd;
}

void DMXReceiver::addReader(const RxSocket& socket) {
    auto r = std::make_unique<Reader>();
    r->socket = socket;
    std::weak_ptr<int> alive = alive_;
    // The handler carries its own copy of the socket's description, so it does not depend on the
    // Reader staying in the list.
    r->source = queue_->readSource(socket.fd, [this, alive, socket] {
        if (alive.lock()) readBatch(socket);
    });
    readers_.push_back(std::move(r));
}

// The descriptor is closed by the cancel handler, once the source has let go of it. Closed
// earlier, its number could be given to a new socket while the old source still watched it.
void DMXReceiver::closeReader(int fd) {
    const auto it = std::find_if(readers_.begin(), readers_.end(), [&](const auto& r) { return r->socket.fd == fd; });
    if (it == readers_.end()) {
        ::close(fd);
        return;
    }
    (*it)->source->cancel([fd] { ::close(fd); });
    readers_.erase(it);
}

void DMXReceiver::teardown() {
    // With nothing listed as held, the next apply() takes every wanted interface for a new one;
    // with toOpen_ empty, a reopen still queued opens nothing.
    listening_.clear();
    toOpen_.clear();
    for (auto& r : readers_) {
        const int fd = r->socket.fd;
        r->source->cancel([fd] { ::close(fd); });
    }
    readers_.clear();
    sacnSockets_.clear();
    artRxFD_.clear();
    emptyTables();
}
