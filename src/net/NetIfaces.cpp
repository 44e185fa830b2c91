#include "net/NetIfaces.h"

#include "net/ServiceNameCache.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace NetIfaces {

namespace {

// One IPv4 address of the kernel's list, in the kernel's order.
struct Address {
    std::string name;  // the interface, never an alias label
    bool up = false;
    std::uint32_t addr = 0;  // network byte order
    std::string ip;
    std::string netmask;
};

// An address added with a label ("eth0:1") belongs to the interface before
// the colon: the label is no interface of its own and cannot be bound to.
std::string interfaceOfLabel(const char* label) {
    std::string name(label ? label : "");
    auto colon = name.find(':');
    if (colon != std::string::npos) name.resize(colon);
    return name;
}

std::string dotted(const sockaddr* sa) {
    if (!sa || sa->sa_family != AF_INET) return {};
    char buf[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
    if (!::inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf)) return {};
    return buf;
}

std::optional<std::vector<Address>> ipv4Addresses() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return std::nullopt;
    std::vector<Address> out;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        Address a;
        a.name = interfaceOfLabel(i->ifa_name);
        a.up = (i->ifa_flags & IFF_UP) != 0;
        a.addr = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
        a.ip = dotted(i->ifa_addr);
        a.netmask = dotted(i->ifa_netmask);
        if (a.name.empty() || a.ip.empty()) continue;
        out.push_back(std::move(a));
    }
    ::freeifaddrs(list);
    return out;
}

ServiceNameCache& serviceNameCache() {
    static ServiceNameCache cache;
    return cache;
}

// The routing table of the calling thread's network namespace.
std::optional<std::string> readRouteTable() {
    for (const char* path : {"/proc/thread-self/net/route", "/proc/net/route"}) {
        std::ifstream in(path);
        if (!in) continue;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    return std::nullopt;
}

template <typename T>
bool readNumber(const std::string& text, T& out, int base) {
    const char* e = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), e, out, base);
    return !text.empty() && ec == std::errc() && ptr == e;
}

}  // namespace

namespace {

std::vector<NetInterface> listed(const NameMap& names) {
    const auto addresses = ipv4Addresses();
    if (!addresses) return {};
    std::vector<NetInterface> out;
    for (const auto& a : *addresses) {
        if (!a.up) continue;
        // An interface with several addresses is listed once, with the first.
        if (std::any_of(out.begin(), out.end(), [&a](const NetInterface& n) { return n.name == a.name; })) continue;
        auto named = names.find(a.name);
        std::string display = named != names.end() ? named->second : a.name == "lo" ? "Loopback" : a.name;
        out.push_back(NetInterface{a.name, std::move(display), a.ip, a.netmask});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const NetInterface& x, const NetInterface& y) { return x.name < y.name; });
    return out;
}

}  // namespace

std::vector<NetInterface> all() {
    // Display names: a ZeroTier network name wins over a connection name.
    NameMap names = serviceNames();
    for (const auto& kv : zeroTierNames()) names[kv.first] = kv.second;
    return listed(names);
}

std::vector<NetInterface> bare() { return listed({}); }

NameMap serviceNames() {
    return serviceNameCache().get(platform::monoNow(), [] { return networkManagerConnectionNames(); });
}

void forgetServiceNames() { serviceNameCache().clear(); }

std::optional<std::string> defaultRouteIn(std::string_view table) {
    std::optional<std::string> best;
    unsigned long bestMetric = 0;
    std::istringstream lines{std::string(table)};
    std::string line;
    std::getline(lines, line);  // the column headings
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string iface, dest, gateway, flagsText, refcnt, use, metricText, maskText;
        if (!(fields >> iface >> dest >> gateway >> flagsText >> refcnt >> use >> metricText >> maskText)) continue;
        std::uint32_t destination = 1, mask = 1;
        unsigned flags = 0;
        unsigned long metric = 0;
        if (!readNumber(dest, destination, 16) || !readNumber(maskText, mask, 16) ||
            !readNumber(flagsText, flags, 16) || !readNumber(metricText, metric, 10))
            continue;
        if (destination != 0 || mask != 0) continue;
        // An unreachable or prohibit default is no route out.
        if (!(flags & RTF_UP) || (flags & RTF_REJECT) || iface == "*") continue;
        if (!best || metric < bestMetric) {
            best = iface;
            bestMetric = metric;
        }
    }
    return best;
}

std::optional<std::string> defaultRouteInterface() {
    const auto table = readRouteTable();
    if (!table) return std::nullopt;
    return defaultRouteIn(*table);
}

namespace {

// The interface holding `address`, asked through the probe socket itself: one
// call that lists the IPv4 addresses of the socket's own network namespace.
// Every OSC step that is not pinned asks this before it sends, and the full
// interface list (getifaddrs) costs many times as much.
std::optional<std::string> ownerAsked(int fd, std::uint32_t address) {
    if (address == htonl(INADDR_LOOPBACK)) return "lo";
    std::vector<ifreq> reqs(16);
    for (;;) {
        ifconf conf{};
        conf.ifc_len = static_cast<int>(reqs.size() * sizeof(ifreq));
        conf.ifc_req = reqs.data();
        if (::ioctl(fd, SIOCGIFCONF, &conf) != 0) return interfaceOwning(address);
        const auto filled = static_cast<std::size_t>(conf.ifc_len) / sizeof(ifreq);
        // A full buffer may have left addresses out: ask again with more room.
        if (filled == reqs.size() && reqs.size() < 4096) {
            reqs.resize(reqs.size() * 4);
            continue;
        }
        for (std::size_t i = 0; i < filled; ++i) {
            const auto& r = reqs[i];
            if (r.ifr_addr.sa_family != AF_INET) continue;
            if (reinterpret_cast<const sockaddr_in*>(&r.ifr_addr)->sin_addr.s_addr == address)
                return interfaceOfLabel(std::string(r.ifr_name, ::strnlen(r.ifr_name, IFNAMSIZ)).c_str());
        }
        return std::nullopt;
    }
}

}  // namespace

namespace {

std::optional<sockaddr_in> probeAddress(const std::string& host) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    if (::inet_pton(AF_INET, host.c_str(), &to.sin_addr) != 1) return std::nullopt;
    return to;
}

// Connecting a UDP socket only picks the route and the source address;
// nothing goes on the wire.
std::optional<std::string> routeAsked(int fd, const sockaddr_in& to) {
    sockaddr_in local{};
    socklen_t len = sizeof local;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0 && local.sin_family == AF_INET)
        return ownerAsked(fd, local.sin_addr.s_addr);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> egressInterface(const std::string& host) {
    const auto to = probeAddress(host);
    if (!to) return std::nullopt;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    auto result = routeAsked(fd, *to);
    ::close(fd);
    return result;
}

std::optional<std::string> egressInterface(int probe, const std::string& host) {
    const auto to = probeAddress(host);
    if (!to) return std::nullopt;
    // Let go of the last question's peer first: a socket connected once
    // keeps that source address through a new connect, and the route
    // would be judged from it.
    sockaddr unspec{};
    unspec.sa_family = AF_UNSPEC;
    (void)::connect(probe, &unspec, sizeof unspec);
    return routeAsked(probe, *to);
}

std::optional<std::string> interfaceOwning(std::uint32_t address) {
    if (address == htonl(INADDR_LOOPBACK)) return "lo";
    const auto addresses = ipv4Addresses();
    if (!addresses) return std::nullopt;
    for (const auto& a : *addresses)
        if (a.addr == address) return a.name;
    return std::nullopt;
}

}  // namespace NetIfaces
