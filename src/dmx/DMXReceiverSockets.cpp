// The receiver's sockets: applying a configuration (keep the sockets and
// change memberships, or rebuild them all), opening one socket, closing them.
// Everything but configure() and settle() runs on the receive queue.
#include "dmx/DMXReceiverSockets.h"

#include "dmx/DMXReceiverTables.h"
#include "net/BoundUDPSocket.h"
#include "net/NetIfaces.h"
#include "platform/Dispatch.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <utility>

#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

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

// The largest receive buffer an unprivileged program may ask for.
int largestReceiveBuffer() {
    static const int size = [] {
        std::ifstream f("/proc/sys/net/core/rmem_max");
        long v = 0;
        if (!(f >> v) || v <= 0) return 0;
        return static_cast<int>(std::min<long>(v, 1 << 30));
    }();
    return size;
}

} // namespace

bool DMXReceiver::Config::operator==(const Config& o) const {
    return sameIfaces(artIfaces, o.artIfaces) && sameIfaces(sacnIfaces, o.sacnIfaces) &&
           artUniverses == o.artUniverses && sacnUniverses == o.sacnUniverses && channels == o.channels &&
           artPort == o.artPort && sacnPort == o.sacnPort && sameIfaces(presenceIfaces, o.presenceIfaces) &&
           sacnWatched == o.sacnWatched;
}

bool DMXReceiver::needsNewSockets(const Config& a, const Config& b) {
    return !sameIfaces(a.artIfaces, b.artIfaces) || !sameIfaces(a.sacnIfaces, b.sacnIfaces) ||
           !sameIfaces(a.presenceIfaces, b.presenceIfaces) || a.artPort != b.artPort || a.sacnPort != b.sacnPort;
}

DMXReceiver::DMXReceiver(TxLedger& ledger, Timing timing)
    : timing_(timing), ledger_(ledger), index_(std::make_unique<Index>()), tables_(std::make_unique<Tables>()) {}

DMXReceiver::~DMXReceiver() {
    if (!queue_) return;
    // Every source and the timer stop on the queue itself, so no handler is
    // running or starts once this returns.
    queue_->sync([this] {
        alive_.reset();
        if (silenceTimer_) silenceTimer_->cancel();
        for (auto& r : readers_) {
            const int fd = r->socket.fd;
            r->source->cancel([fd] { ::close(fd); });
        }
        readers_.clear();
    });
    queue_->sync([] {});  // the cancel handlers above have closed their sockets
}

void DMXReceiver::configure(const Config& config) {
    if (!queue_) queue_ = platform::DispatchQueue::create("parlane.dmx.rx");
    std::weak_ptr<int> alive = alive_;
    queue_->async([this, alive, config] {
        if (alive.lock()) apply(config);
    });
}

void DMXReceiver::settle() {
    if (queue_) queue_->sync([] {});
}

bool DMXReceiver::retryPending() const {
    if (!failedOpens_.empty()) return true;
    const auto wanted = sacnGroupsWanted();
    for (const auto& s : sacnSockets_) {
        const std::string key(dmxrx::wireNameOf(s.iface));
        if (groupsHeld(key) != wanted.size()) return true;
    }
    return false;
}

void DMXReceiver::apply(const Config& config) {
    if (config == config_ && !retryPending()) return;
    const Config old = config_;
    const bool hadSockets = !readers_.empty();
    setConfig(config);
    std::set<std::string> ips;
    // Without the display names: those may wait on the system bus.
    for (const auto& i : NetIfaces::bare())
        if (!i.ip.empty()) ips.insert(i.ip);
    setLocalIPs(std::move(ips));

    if (hadSockets && !needsNewSockets(old, config)) {
        // Only what failed is tried again; the sockets, their frames and
        // arbitration stay.
        retryFailedOpens();
        const std::string first = sacnSockets_.empty() ? "" : std::string(dmxrx::wireNameOf(sacnSockets_[0].iface));
        const std::size_t before = sacnSockets_.empty() ? 0 : groupsHeld(first);
        updateSACNMemberships();
        const std::size_t after = sacnSockets_.empty() ? 0 : groupsHeld(first);
        report("system", "dmx: configure: universes only " + listOf(old.sacnUniverses) + " → " +
                             listOf(config.sacnUniverses) + " — kept the sockets, memberships " +
                             std::to_string(before) + " → " + std::to_string(after));
        return;
    }

    report("system", "dmx: configure: rebuilding sockets — sacn ifaces " + listOf(old.sacnIfaces) + " → " +
                         listOf(config.sacnIfaces) + ", art " + listOf(old.artIfaces) + " → " +
                         listOf(config.artIfaces) + ", universes " + listOf(old.sacnUniverses) + " → " +
                         listOf(config.sacnUniverses));
    teardown();
    emptyPresence();
    failedOpens_.clear();
    const std::int64_t generation = ++configGeneration_;
    std::weak_ptr<int> alive = alive_;
    // The reopen runs after this step; sockets cancelled above may still be
    // open then, and address reuse lets the new ones bind beside them.
    queue_->async([this, alive, generation, config] {
        if (alive.lock()) reopen(generation, config);
    });
}

void DMXReceiver::reopen(std::int64_t generation, const Config& config) {
    if (generation != configGeneration_) return;  // a later rebuild superseded this one
    for (const auto& i : config.artIfaces) openSocket(config.artPort, i, false, false);
    for (const auto& i : config.sacnIfaces) openSocket(config.sacnPort, i, true, false);
    for (const auto& i : config.presenceIfaces) {
        const bool hasArt = std::any_of(config.artIfaces.begin(), config.artIfaces.end(),
                                        [&](const NetInterface& a) { return a.name == i.name; });
        if (!hasArt) openSocket(config.artPort, i, false, true);
    }
    watchForSilence();
}

void DMXReceiver::retryFailedOpens() {
    const auto failed = std::exchange(failedOpens_, {});
    for (const auto& f : failed) openSocket(f.port, f.iface, f.sacn, false);
}

int DMXReceiver::newReceiveSocket(std::uint16_t port, const std::optional<NetInterface>& iface) {
    const int fd = boundUDPSocket(port, iface, true, false);
    if (fd < 0) return fd;
    const int zero = 0;
    // Without this a socket also takes the groups other sockets joined.
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_ALL, &zero, sizeof zero);
    if (const int want = largestReceiveBuffer(); want > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &want, sizeof want);
    int granted = 0;
    socklen_t len = sizeof granted;
    if (::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &len) == 0) rcvbufGranted_ = granted;
    return fd;
}

int DMXReceiver::openSocket(std::uint16_t port, const std::optional<NetInterface>& iface, bool sacn,
                            bool presenceOnly) {
    const std::string key(dmxrx::wireNameOf(iface));
    const int fd = newReceiveSocket(port, iface);
    if (fd < 0) {
        const int error = errno;
        report("system", "dmx: could NOT bind " + std::to_string(port) + " on " + key + " (" +
                             std::strerror(error) + ")");
        if (!presenceOnly) {
            failedOpens_.push_back({port, iface, sacn});
            report("fault", "DMX: cannot bind UDP " + std::to_string(port) + " on " + key);
        }
        return -1;
    }
    if (!sacn && !presenceOnly && iface) artRxFD_[iface->name] = fd;
    addReader({fd, iface, sacn, presenceOnly, iface ? ::if_nametoindex(iface->name.c_str()) : 0u});
    if (sacn) {
        sacnSockets_.push_back({fd, iface, {}, false});
        socketOpenedAt_[key] = platform::monoNow();
        report("system", "dmx: opened sACN socket fd " + std::to_string(fd) + " on " + key + " (" +
                             (iface && !iface->ip.empty() ? iface->ip : std::string("0.0.0.0")) + ") port " +
                             std::to_string(port));
        const JoinResult r = joinGroups(key, iface);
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
    r->source = queue_->readSource(socket.fd, [this, alive, socket] {
        if (alive.lock()) readBatch(socket);
    });
    readers_.push_back(std::move(r));
}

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
    for (auto& r : readers_) {
        const int fd = r->socket.fd;
        r->source->cancel([fd] { ::close(fd); });
    }
    readers_.clear();
    sacnSockets_.clear();
    artRxFD_.clear();
    emptyTables();
}
