// OSC input: one UDP socket and one TCP listener on the show's OSC-in port
// for every interface whose rule lets it hear OSC, kept in step with the
// settings and the interface list. Everything runs on the main queue.
#include "engine/OSCInput.h"
#include "engine/ArrivalStamp.h"
#include "model/IfaceRule.h"
#include "net/BoundUDPSocket.h"
#include "net/NetIfaces.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace {

std::string joined(const std::vector<std::string>& names, const std::string& glue) {
    std::string text;
    for (const auto& n : names) {
        if (!text.empty()) text += glue;
        text += n;
    }
    return text;
}

template <class Map>
std::vector<std::string> keysOf(const Map& map) {
    std::vector<std::string> names;
    for (const auto& entry : map) names.push_back(entry.first);
    return names;  // a std::map's keys come sorted
}

// Datagrams read per wake-up: enough to keep up with a burst, few enough
// that other work on the main queue is not held up behind a flood.
constexpr int datagramsPerWake = 32;

} // namespace

OSCInput::OSCInSocket::~OSCInSocket() {
    const int closing = fd;
    if (source) {
        source->cancel([closing] {
            if (closing >= 0) ::close(closing);
        });
    } else if (closing >= 0) {
        ::close(closing);
    }
}

std::vector<std::string> OSCInput::oscBindKey(bool enabled, std::uint16_t port,
                                                 const std::vector<NetInterface>& ifaces, bool tcp,
                                                 const std::string& framing) {
    if (!enabled) return {};
    std::vector<std::string> key{"port:" + std::to_string(port), std::string("tcp:") + (tcp ? "true" : "false"),
                                 "framing:" + framing};
    std::vector<std::string> items;
    for (const auto& i : ifaces) items.push_back(i.name + "@" + i.ip);
    std::sort(items.begin(), items.end());
    key.insert(key.end(), items.begin(), items.end());
    return key;
}

std::vector<NetInterface> OSCInput::oscInInterfaces() const {
    const auto rules = machine.effectiveRules();
    std::vector<NetInterface> allowed;
    for (const auto& i : NetIfaces::all()) {
        if (IfaceRule::mayReceive(rules, i.name, IfaceProtocol::osc)) allowed.push_back(i);
    }
    return allowed;
}

void OSCInput::closeOSCIn() {
    oscInUDP.clear();
    for (auto& [name, listener] : oscInTCP) listener->stop();
    oscInTCP.clear();
}

void OSCInput::configureOSCIn() {
    const auto ifaces = oscInInterfaces();
    const Settings& s = doc.settings;
    auto key = oscBindKey(s.oscInEnabled, s.oscInPort, ifaces, s.effOscInTCP(), s.effOscInTCPFraming());
    if (oscInCurrent && *oscInCurrent == key) {
        // Only a failed piece is retried; what works stays open.
        if (oscInBindFailed) bindOSCIn(ifaces);
        return;
    }
    oscInCurrent = key;
    closeOSCIn();
    oscInFaultNoted.clear();
    // Bind on a later turn, so the old sockets are gone first; a newer
    // configure in between (another key) wins and this one does nothing:
    // whoever waits for the input waits for the newer one's binding.
    oscInBindQueued = true;
    std::weak_ptr<void> alive = lifetime();
    platform::DispatchQueue::main()->async([this, alive, key = std::move(key), ifaces] {
        if (alive.expired() || oscInCurrent != key) return;
        bindOSCIn(ifaces);
    });
}

void OSCInput::whenOSCInSettled(std::function<void()> then) {
    if (!oscInBindQueued) {
        then();
        return;
    }
    oscInSettledWaiters.push_back(std::move(then));
}

void OSCInput::oscInSettled() {
    oscInBindQueued = false;
    // A waiter may configure again and wait anew.
    for (auto& then : std::exchange(oscInSettledWaiters, {})) then();
}

void OSCInput::bindOSCIn(const std::vector<NetInterface>& ifaces) {
    const Settings& s = doc.settings;
    if (!s.oscInEnabled) {
        oscInBindFailed = false;
        showRemoteOSCStatus();
        oscInSettled();
        return;
    }
    if (ifaces.empty()) {
        if (oscInFaultNoted.insert("no-iface").second)
            addRow("\u2014", "FAULT", "OSC-in is on but no interface allows OSC (Settings \u2192 network)");
        oscInBindFailed = false;  // a new interface changes the key
        showRemoteOSCStatus();
        oscInSettled();
        return;
    }
    const std::uint16_t port = s.oscInPort;
    const bool tcp = s.effOscInTCP();
    bool failed = false;
    std::weak_ptr<void> alive = lifetime();
    for (const auto& iface : ifaces) {
        const std::string name = iface.name;
        if (!oscInUDP.contains(name)) {
            const int fd = boundUDPSocket(port, iface, false, true);
            if (fd < 0) {
                if (oscInFaultNoted.insert("udp:" + name).second)
                    addRow("\u2014", "FAULT",
                           "cannot bind OSC-in " + std::to_string(port) + " on " + name +
                               " \u2014 retrying every 10 s");
                failed = true;
            } else {
                ArrivalStamp::enable(fd);
                // A burst waits in the kernel rather than being dropped, and
                // what is dropped all the same is counted and said.
                raiseReceiveBuffer(fd);
                countKernelDrops(fd);
                auto sock = std::make_unique<OSCInSocket>();
                sock->fd = fd;
                sock->kernelDrops = kernelDropsOf(fd).value_or(0);
                sock->arrivals = ArrivalStamp::InputArrivals(oscInClocks);
                sock->source = platform::DispatchQueue::main()->readSource(fd, [this, alive, fd, name] {
                    if (alive.expired()) return;
                    readOSCDatagram(fd, name);
                });
                oscInUDP[name] = std::move(sock);
                oscInFaultNoted.erase("udp:" + name);
            }
        }
        if (tcp && !oscInTCP.contains(name)) {
            const auto mode =
                OSCStreamFramer::modeFromRaw(s.effOscInTCPFraming()).value_or(OSCStreamFramer::Mode::automatic);
            auto listener = std::make_unique<OSCTCPListener>(
                name, mode,
                [this, alive, name](std::span<const std::uint8_t> packet, const std::string& host,
                                    std::uint16_t from, const OSCTCPListener::Reply& reply) {
                    if (alive.expired()) return;
                    // No arrival time: the router matches at the time of handling.
                    handling(std::nullopt, [&] { handleOSCPacket(packet, host, from, 0, name, reply); });
                },
                [this, alive, name](OSCTCPListener::NoteKind kind, const std::string& note) {
                    if (alive.expired()) return;
                    // A refusal is folded per reason, its row naming the
                    // hosts refused.
                    if (kind == OSCTCPListener::NoteKind::refused) {
                        if (const auto refusal = OSCTCPRefusals::read(name, note)) {
                            const auto row = oscTCPRefusals.fold(logThrottle, name, *refusal, rowClock());
                            if (row) addRow("\u2014", "system", *row);
                            return;
                        }
                    }
                    // One note per connection: a flood of connections is
                    // folded per listener and kind of note, as repeated
                    // datagrams are, each row with the count it stands for.
                    const auto decision =
                        logThrottle.decide("osc-tcp/" + name + "/" + OSCTCPListener::word(kind), rowClock(),
                                           false, LogThrottle::row("\u2014", "system", note));
                    if (decision.show) addRow("\u2014", "system", note + LogThrottle::note(decision.stands));
                });
            if (!listener->start(port, iface)) {
                if (oscInFaultNoted.insert("tcp:" + name).second)
                    addRow("\u2014", "FAULT",
                           "cannot listen for OSC over TCP on " + name + ":" + std::to_string(port) +
                               " \u2014 retrying every 10 s");
                failed = true;
            } else {
                oscInTCP[name] = std::move(listener);
                oscInFaultNoted.erase("tcp:" + name);
            }
        }
    }
    oscInBindFailed = failed;
    if (!oscInUDP.empty() || !oscInTCP.empty()) {
        std::string line = "OSC-in listening on udp/" + std::to_string(port) + " (" + joined(keysOf(oscInUDP), ", ") + ")";
        if (!oscInTCP.empty()) line += " + tcp (" + joined(keysOf(oscInTCP), ", ") + ")";
        log(line);
    }
    showRemoteOSCStatus();
    oscInSettled();
}

void OSCInput::readOSCDatagram(int fd, const std::string& iface) {
    // The buffer is kept from one wake to the next: making and clearing 64 KiB
    // at every wake cost more than matching the message. Taken here and given
    // back at the end; a read nested inside a handler finds none and makes its
    // own.
    std::vector<std::uint8_t> data = std::move(oscInSpareBuffer);
    if (data.size() != oscInReadBuffer) data.assign(oscInReadBuffer, 0);
    struct GiveBack {
        std::vector<std::uint8_t>& data;
        std::vector<std::uint8_t>& spare;
        ~GiveBack() { spare = std::move(data); }
    } giveBack{data, oscInSpareBuffer};
    // What the kernel dropped after the last datagram it queued shows only
    // in the socket's own count: asked once a wake that read anything.
    auto askDrops = [&] {
        if (auto it = oscInUDP.find(iface); it != oscInUDP.end() && it->second->fd == fd)
            if (const auto drops = kernelDropsOf(fd)) noteKernelDrops(*it->second, *drops);
    };
    for (int n = 0; n < datagramsPerWake; ++n) {
        sockaddr_in from{};
        iovec io{data.data(), data.size()};
        alignas(cmsghdr) char control[128];
        msghdr msg{};
        msg.msg_name = &from;
        msg.msg_namelen = sizeof from;
        msg.msg_iov = &io;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        // MSG_TRUNC: the result is the datagram's whole length, so one too
        // large for the buffer is known for what it is, not read as a part.
        const ssize_t got = ::recvmsg(fd, &msg, MSG_TRUNC | MSG_DONTWAIT);
        if (got < 1) {
            if (n > 0) askDrops();
            return;
        }
        if (const auto drops = kernelDropsIn(msg)) {
            if (auto it = oscInUDP.find(iface); it != oscInUDP.end() && it->second->fd == fd)
                noteKernelDrops(*it->second, *drops);
        }
        // Dated in the order of this socket's own datagrams.
        std::optional<platform::MonoTime> arrivedAt;
        if (auto it = oscInUDP.find(iface); it != oscInUDP.end() && it->second->fd == fd)
            arrivedAt = it->second->arrivals.arrival(msg);
        const auto length = static_cast<std::size_t>(got);
        if ((msg.msg_flags & MSG_TRUNC) != 0 || length >= data.size()) {
            addRow("osc-in", "FAULT",
                   "a " + std::to_string(length) + "-byte datagram on " + iface +
                       " was too large to read whole \u2014 ignored");
            continue;
        }
        char text[INET_ADDRSTRLEN] = "?";
        if (msg.msg_namelen >= sizeof(sockaddr_in) && from.sin_family == AF_INET)
            ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        const std::string host = text;
        const std::uint16_t port = ntohs(from.sin_port);
        const std::span<const std::uint8_t> packet(data.data(), length);
        handling(arrivedAt, [&] { handleOSCPacket(packet, host, port, 0, iface); });
        // The handler may have closed this socket (the show switched OSC
        // input off from a remote address, say): stop reading it.
        auto it = oscInUDP.find(iface);
        if (it == oscInUDP.end() || it->second->fd != fd) return;
    }
    askDrops();
}

void OSCInput::noteKernelDrops(OSCInSocket& socket, std::uint32_t count) {
    // The kernel's count only grows (and wraps around): the growth is new.
    // A datagram queued before the last reading carries an older count.
    const std::uint32_t grown = count - socket.kernelDrops;
    if (grown == 0 || grown > (1u << 31)) return;
    socket.kernelDrops = count;
    oscDropsUnsaid += grown;
    const platform::MonoTime now = platform::monoNow();
    const double every = oscInTiming.dropsSaidEvery;
    if (oscDropsSaidAt == platform::distantPastMono() || LogThrottle::passed(oscDropsSaidAt, now, every)) {
        sayKernelDrops();
        return;
    }
    // Said within the period: the rest of it is said in one row at its end.
    if (oscDropsSayQueued) return;
    oscDropsSayQueued = true;
    const double left = every - platform::seconds(now - oscDropsSaidAt);
    platform::DispatchQueue::main()->after(platform::fromSeconds(std::max(left, 0.0)),
                                           [this, alive = std::weak_ptr<void>(lifetime())] {
                                               if (alive.expired()) return;
                                               oscDropsSayQueued = false;
                                               sayKernelDrops();
                                           });
}

void OSCInput::sayKernelDrops() {
    if (oscDropsUnsaid == 0) return;
    oscDropsSaidAt = platform::monoNow();
    const std::uint64_t count = std::exchange(oscDropsUnsaid, 0);
    addRow("osc-in", "FAULT",
           std::to_string(count) +
               " OSC datagrams dropped by the system \u2014 input arrives faster than Parlane reads it");
}

std::string OSCInput::remoteOSCStatus() const {
    const Settings& s = doc.settings;
    if (!s.oscInEnabled) return "\u00B7 OSC remote is deaf \u2014 \u201Clisten for OSC\u201D is off";
    const auto ifaces = oscInInterfaces();
    if (oscInUDP.empty() && oscInTCP.empty()) {
        return "\u00B7 OSC remote is deaf \u2014 " +
               (ifaces.empty() ? std::string("no interface allows OSC (Settings \u2192 network)")
                               : "nothing bound on port " + std::to_string(s.oscInPort) + " \u2014 see the log");
    }
    std::set<std::string> names;
    for (const auto& entry : oscInUDP) names.insert(entry.first);
    for (const auto& entry : oscInTCP) names.insert(entry.first);
    std::string text = "\u00B7 listening on  ";
    bool first = true;
    for (const auto& name : names) {
        std::string ip = "?";
        for (const auto& i : ifaces) {
            if (i.name == name) {
                ip = i.ip;
                break;
            }
        }
        std::vector<std::string> kinds;
        if (oscInUDP.contains(name)) kinds.push_back("UDP");
        if (oscInTCP.contains(name)) kinds.push_back("TCP");
        if (!first) text += "   ";
        first = false;
        text += ip + ":" + std::to_string(s.oscInPort) + " (" + name + ") " + joined(kinds, " + ");
    }
    return text;
}
