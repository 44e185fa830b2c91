// OSC input on 127.0.0.1: liblo's oscsend over UDP and TCP fires a cue
// whose OSC action reaches liblo's oscdump; status queries answered on both
// transports; the remote enable address; binds that fail, are reported once
// and retried; datagrams too large to read; the status line and bind key.
#include "engine/EngineApp.h"
#include "engine/FoldedRows.h"
#include "support/LibloTools.h"
#include "support/TestSupport.h"

#include "OSCBytes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/sock_diag.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <functional>
#include <memory>

using namespace std::chrono_literals;
using oscbytes::Bytes;

namespace {

using testsupport::Oscdump;
using testsupport::oscsend;


sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

class OSCInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.doc.settings.oscInEnabled = true;
        app.doc.settings.oscInPort = static_cast<std::uint16_t>(port);
        app.machine.ifaceRules = {IfaceRule{.name = "lo"}};
        app.router.debounceDefaultMs = 0;
    }

    // Configures, then lets the deferred bind run.
    void listen() {
        app.configureOSCIn();
        ASSERT_TRUE(app.oscInUDP.empty());  // bound one turn later, not at once
        ASSERT_TRUE(testsupport::waitUntil([&] { return app.oscInUDP.contains("lo") || app.oscInBindFailed; }));
    }
    std::vector<EngineRow> rowsWith(const std::string& proto) const {
        std::vector<EngineRow> out;
        for (const auto& r : app.rows)
            if (r.proto == proto) out.push_back(r);
        return out;
    }

    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    EngineApp app{defaults};
    // TCP and UDP share the number: find one free on both.
    int port = [] {
        for (;;) {
            const int p = testsupport::freeUdpPort();
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a = loopback(p);
            const bool free = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(s);
            if (free) return p;
        }
    }();
};

} // namespace

TEST_F(OSCInputTest, OscsendOverUDPAndTCPFiresACueWhoseActionReachesOscdump) {
    const int out = testsupport::freeUdpPort();
    Oscdump dump(out);
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) is not installed";
    app.doc.settings.oscDestinations = {
        OSCDestination{.name = "Desk", .host = "127.0.0.1", .port = static_cast<std::uint16_t>(out)}};
    CueEntry cue;
    cue.name = "Go";
    cue.trigger = trigger::OscAddress{"/go"};
    cue.actions = {action::OscSend{.dest = "Desk", .address = "/cue/go", .args = {OSCArg(std::int32_t{7})}}};
    app.router.entries = {cue};
    app.setEnabled(true);
    listen();
    ASSERT_TRUE(app.oscInTCP.contains("lo"));
    EXPECT_EQ(app.remoteOSCStatus(), "\u00B7 listening on  127.0.0.1:" + std::to_string(port) + " (lo) UDP + TCP");

    for (const std::string url : {"osc.udp://127.0.0.1:", "osc.tcp://127.0.0.1:"}) {
        SCOPED_TRACE(url);
        // oscdump takes a moment to open its port: send until it has read one.
        std::optional<std::string> line;
        for (int i = 0; i < 50 && !line; ++i) {
            ASSERT_TRUE(oscsend(url + std::to_string(port), "/go"));
            testsupport::waitUntil([&] { return false; }, 50ms);
            line = dump.line(100ms);
        }
        ASSERT_TRUE(line);
        EXPECT_TRUE(line->ends_with(" /cue/go i 7")) << *line;
        while (dump.line(300ms)) {
        }
    }
    const auto rows = std::count_if(app.rows.begin(), app.rows.end(), [](const EngineRow& r) {
        return r.source == "osc-in" && r.message == "/go" && r.triggered == "\u25B6 Go";
    });
    EXPECT_GE(rows, 2);
    ASSERT_TRUE(app.oscArrivals.entry("lo"));
    EXPECT_EQ(app.oscArrivals.entry("lo")->from, std::vector<std::string>{"127.0.0.1"});
}

TEST_F(OSCInputTest, StatusQueriesAreAnsweredAndEnableSwitchesTheGate) {
    listen();
    // A UDP query is answered from the beacon's own socket, open while the
    // beacon is on; its multicast stays on lo, on a port nobody listens on.
    app.beacon.configure(true, static_cast<std::uint16_t>(testsupport::freeUdpPort()), "lo", false);
    // UDP: the answer comes back to the asking socket.
    const int asker = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in mine = loopback(0);
    ASSERT_EQ(::bind(asker, reinterpret_cast<sockaddr*>(&mine), sizeof mine), 0);
    const Bytes query = oscbytes::cat({oscbytes::ostr("/parlane/status"), oscbytes::ostr(",")});
    sockaddr_in to = loopback(port);
    ASSERT_EQ(::sendto(asker, query.data(), query.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(query.size()));
    Bytes answer(2048);
    ssize_t n = -1;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        n = ::recv(asker, answer.data(), answer.size(), MSG_DONTWAIT);
        return n > 0;
    }));
    ::close(asker);
    EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 16), oscbytes::ostr("/parlane/health"));

    // TCP, length-prefixed: the answer comes back on the connection, framed
    // the same way.
    const int conn = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(conn, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    const Bytes framed = oscbytes::cat({oscbytes::be32(static_cast<std::uint32_t>(query.size())), query});
    ASSERT_EQ(::send(conn, framed.data(), framed.size(), MSG_NOSIGNAL), static_cast<ssize_t>(framed.size()));
    Bytes got;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        std::uint8_t chunk[2048];
        const ssize_t r = ::recv(conn, chunk, sizeof chunk, MSG_DONTWAIT);
        if (r > 0) got.insert(got.end(), chunk, chunk + r);
        return got.size() >= 20;
    }));
    ::close(conn);
    EXPECT_EQ(Bytes(got.begin() + 4, got.begin() + 20), oscbytes::ostr("/parlane/health"));
    const auto length = (std::uint32_t{got[0]} << 24) | (std::uint32_t{got[1]} << 16) | (std::uint32_t{got[2]} << 8) | got[3];
    EXPECT_EQ(length % 4, 0u);
    EXPECT_GT(length, 40u);

    const auto osc = rowsWith("OSC");
    ASSERT_GE(osc.size(), 2u);
    EXPECT_EQ(osc[0].message, "/parlane/status (status query from 127.0.0.1 over UDP)");
    EXPECT_EQ(osc[1].message, "/parlane/status (status query from 127.0.0.1 over TCP)");

    ASSERT_FALSE(app.enabled);
    ASSERT_TRUE(oscsend("osc.udp://127.0.0.1:" + std::to_string(port), "/parlane/enable"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return app.enabled; }));
    ASSERT_TRUE(oscsend("osc.tcp://127.0.0.1:" + std::to_string(port), "/parlane/disable"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !app.enabled; }));
}

TEST_F(OSCInputTest, ADatagramTooLargeToReadIsReportedAndIgnored) {
    app.oscInReadBuffer = 64;
    CueEntry cue;
    cue.name = "Long";
    cue.trigger = trigger::OscAddress{"/" + std::string(70, 'x')};
    app.router.entries = {cue};
    listen();
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to = loopback(port);
    const Bytes big = oscbytes::cat({oscbytes::ostr("/" + std::string(70, 'x')), oscbytes::ostr(",")});
    const Bytes small = oscbytes::cat({oscbytes::ostr("/ok"), oscbytes::ostr(",")});
    for (const Bytes* b : {&big, &small})
        ::sendto(s, b->data(), b->size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(s);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !rowsWith("OSC").empty(); }));
    const auto faults = rowsWith("FAULT");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].source, "osc-in");
    EXPECT_EQ(faults[0].message, "a " + std::to_string(big.size()) + "-byte datagram on lo was too large to read whole "
                                 "\u2014 ignored");
    EXPECT_EQ(rowsWith("OSC")[0].message, "/ok");
    EXPECT_TRUE(app.firedAt.empty());
}

// A flood the main thread cannot read as fast as it comes: the socket asks
// for the largest buffer the system allows, and every datagram the kernel
// drops all the same is counted and said, at most once a period, while the
// messages that fire nothing cost no row each.
TEST_F(OSCInputTest, DatagramsTheSystemDropsAreCountedAndSaid) {
    app.oscInTiming.dropsSaidEvery = 0.5;
    listen();
    ASSERT_TRUE(app.oscInUDP.contains("lo"));
    const int fd = app.oscInUDP.at("lo")->fd;
    long rmemMax = 0;
    std::ifstream("/proc/sys/net/core/rmem_max") >> rmemMax;
    int granted = 0;
    socklen_t len = sizeof granted;
    ASSERT_EQ(::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &len), 0);
    EXPECT_GE(granted, rmemMax);

    auto kernelDrops = [&] {
        std::uint32_t info[SK_MEMINFO_VARS] = {};
        socklen_t size = sizeof info;
        EXPECT_EQ(::getsockopt(fd, SOL_SOCKET, SO_MEMINFO, info, &size), 0);
        return static_cast<long long>(info[SK_MEMINFO_DROPS]);
    };
    const std::string saying = " OSC datagrams dropped by the system \u2014 input arrives faster than Parlane reads it";
    auto said = [&] {
        long long total = 0;
        for (const auto& r : rowsWith("FAULT")) {
            EXPECT_EQ(r.source, "osc-in");
            EXPECT_TRUE(r.message.ends_with(saying)) << r.message;
            total += std::stoll(r.message);
        }
        return total;
    };
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to = loopback(port);
    // The main thread reads nothing while this sends: the socket's buffer
    // fills and the kernel drops the rest.
    auto flood = [&](const std::string& round) {
        for (int i = 0; i < 60000; ++i) {
            const Bytes m = oscbytes::cat({oscbytes::ostr("/u/" + round + "/" + std::to_string(i)), oscbytes::ostr(",")});
            ::sendto(s, m.data(), m.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
    };
    flood("a");
    const long long first = kernelDrops();
    ASSERT_GT(first, 0);
    EXPECT_TRUE(testsupport::waitUntil([&] { return said() == kernelDrops(); }, 30s))
        << said() << " said of " << kernelDrops();
    flood("b");
    ASSERT_GT(kernelDrops(), first);
    EXPECT_TRUE(testsupport::waitUntil([&] { return said() == kernelDrops(); }, 30s))
        << said() << " said of " << kernelDrops();
    ::close(s);
    EXPECT_EQ(rowsWith("FAULT").size(), 2u);
    // Of 120,000 messages that fired nothing, a few rows and the counts.
    EXPECT_LE(rowsWith("OSC").size(), 500u);
}

namespace {

// A TCP connection to the port on 127.0.0.1, or -1.
int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to = loopback(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// Every TCP connection makes its own note on the listener: a flood of them
// is folded per kind of note, as repeated datagrams are, into a few rows
// whose counts add up to every connection.
TEST_F(OSCInputTest, TheNotesOfAFloodOfTCPConnectionsAreFolded) {
    listen();
    ASSERT_TRUE(app.oscInTCP.contains("lo"));
    const OSCTCPListener& listener = *app.oscInTCP.at("lo");
    constexpr int flood = 64;
    const Bytes message = oscbytes::cat({oscbytes::ostr("/flood"), oscbytes::ostr(",")});
    Bytes slip{0xC0};
    slip.insert(slip.end(), message.begin(), message.end());
    slip.push_back(0xC0);
    std::vector<int> holding;

    struct Case {
        const char* what;
        std::string note;
        std::function<void()> before;
        std::function<void(int)> connectOnce;
    };
    const Case cases[] = {
        {"accepted, each sending one SLIP packet", "OSC-in TCP lo: 127.0.0.1 framing = SLIP", [] {},
         [&](int i) {
             const int fd = connectTo(port);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::send(fd, slip.data(), slip.size(), MSG_NOSIGNAL), static_cast<ssize_t>(slip.size()));
             ::close(fd);
             ASSERT_TRUE(testsupport::waitUntil([&] {
                 const auto entry = app.oscArrivals.entry("lo");
                 return entry && entry->count == i + 1;
             }));
         }},
        {"refused with every place taken", "OSC-in TCP lo: refusing 127.0.0.1 \u2014 already holding 8 connections",
         [&] {
             ASSERT_TRUE(testsupport::waitUntil([&] { return listener.connectionCount() == 0; }));
             for (std::size_t n = 1; n <= OSCTCPListener::maxConnections; ++n) {
                 holding.push_back(connectTo(port));
                 ASSERT_TRUE(testsupport::waitUntil([&] { return listener.connectionCount() == n; }));
             }
         },
         [&](int) {
             const int fd = connectTo(port);
             ASSERT_GE(fd, 0);
             char byte = 0;
             ASSERT_TRUE(testsupport::waitUntil([&] { return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0; }));
             ::close(fd);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        if (HasFatalFailure()) return;
        for (int i = 0; i < flood; ++i) {
            c.connectOnce(i);
            if (HasFatalFailure()) return;
        }
        // What was held back comes out with its count once its window has
        // passed.
        std::vector<std::string> said;
        long long counted = 0;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            app.flushFoldedRows();
            said.clear();
            counted = 0;
            for (const auto& r : app.rows) {
                if (r.proto != "system" || !r.message.starts_with(c.note)) continue;
                said.push_back(r.message);
                counted += foldedrows::standsFor(r.message);
            }
            return counted >= flood;
        }));
        EXPECT_EQ(counted, flood);
        EXPECT_LE(said.size(), static_cast<std::size_t>(flood / 4)) << said.size() << " rows";
        EXPECT_EQ(said.front(), c.note);
    }
    for (const int fd : holding) ::close(fd);
}

namespace {

// A TCP connection to the port on 127.0.0.1 from another loopback address,
// which sends `bytes` whole; -1 when it cannot.
int sendFrom(const std::string& host, int port, const Bytes& bytes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, host.c_str(), &from.sin_addr);
    sockaddr_in to = loopback(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // refused mid-way: the rest is not needed
        sent += static_cast<std::size_t>(n);
    }
    return fd;
}

}  // namespace

// Streams refused for different reasons are folded per reason: each count
// stands beside the reason it is true of, every reason is said, and a row
// that stands for several hosts names them.
TEST_F(OSCInputTest, RefusedStreamsAreFoldedPerReasonNamingTheirHosts) {
    listen();
    ASSERT_TRUE(app.oscInTCP.contains("lo"));
    const Bytes packet = oscbytes::message("/a");
    Bytes badLength = oscbytes::be32(static_cast<std::uint32_t>(packet.size()));
    badLength.insert(badLength.end(), packet.begin(), packet.end());
    for (int i = 0; i < 4; ++i) badLength.push_back('y');  // a length of 2038004089
    Bytes endless{0xC0};
    endless.resize(70000, 'a');
    const std::string unrecognised = "unrecognised framing (first bytes 00 00 00 0E)";
    const std::string tooLong = "bad packet length 2038004089 mid-stream";
    const std::string noEnd = "SLIP packet exceeded 65536 bytes with no delimiter";
    struct Refusal {
        std::string host;
        Bytes bytes;
        std::string reason;
    };
    // The three of one reason back to back, so they are likely folded.
    const Refusal refusals[] = {
        {"127.0.0.2", badLength, tooLong},
        {"127.0.0.3", badLength, tooLong},
        {"127.0.0.4", badLength, tooLong},
        {"127.0.0.3", {0x00, 0x00, 0x00, 0x0E}, unrecognised},
        {"127.0.0.3", endless, noEnd},
    };
    const std::string prefix = "OSC-in TCP lo: ";
    const std::string mark = " refused \u2014 ";
    struct Said {
        std::vector<std::string> hosts;
        std::string reason;
        long long stands = 1;
    };
    const auto refusedRows = [&] {
        std::vector<Said> out;
        for (const auto& r : app.rows) {
            const auto at = r.message.find(mark);
            if (r.proto != "system" || !r.message.starts_with(prefix) || at == std::string::npos) continue;
            Said said;
            std::string hosts = r.message.substr(prefix.size(), at - prefix.size());
            for (std::size_t comma; (comma = hosts.find(", ")) != std::string::npos; hosts.erase(0, comma + 2))
                said.hosts.push_back(hosts.substr(0, comma));
            said.hosts.push_back(hosts);
            said.reason = r.message.substr(at + mark.size());
            said.reason = said.reason.substr(0, said.reason.rfind("  (\u00D7"));
            said.stands = foldedrows::standsFor(r.message);
            out.push_back(said);
        }
        return out;
    };
    std::vector<int> fds;
    for (const auto& r : refusals) {
        fds.push_back(sendFrom(r.host, port, r.bytes));
        ASSERT_GE(fds.back(), 0) << r.host;
        // Each connection is closed once its stream is refused.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            char byte = 0;
            const ssize_t n = ::recv(fds.back(), &byte, 1, MSG_DONTWAIT);
            return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        }));
    }
    const auto countOf = [&](const std::string& reason) {
        long long n = 0;
        for (const auto& said : refusedRows())
            if (said.reason == reason) n += said.stands;
        return n;
    };
    ASSERT_TRUE(testsupport::waitUntil([&] {
        app.flushFoldedRows();
        long long all = 0;
        for (const auto& said : refusedRows()) all += said.stands;
        return all == 5;
    }));
    EXPECT_EQ(countOf(tooLong), 3);
    EXPECT_EQ(countOf(unrecognised), 1);
    EXPECT_EQ(countOf(noEnd), 1);
    // Each of one reason's rows names the hosts it stands for, each once.
    std::vector<std::string> named;
    for (const auto& said : refusedRows()) {
        if (said.reason != tooLong) continue;
        EXPECT_EQ(static_cast<long long>(said.hosts.size()), said.stands);
        named.insert(named.end(), said.hosts.begin(), said.hosts.end());
    }
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, (std::vector<std::string>{"127.0.0.2", "127.0.0.3", "127.0.0.4"}));
    for (const int fd : fds) ::close(fd);
}

// A host refused again and again past the hosts a row names is one more
// host, not one per refusal: nine hosts, the last refused fifty times. The
// throttle's clock stands still meanwhile, so every refusal after the first
// is folded into one row however slowly the machine makes them.
TEST_F(OSCInputTest, AHostRefusedAgainAndAgainIsCountedAsOneHost) {
    const auto now = std::make_shared<platform::MonoTime>(std::chrono::hours(1));
    app.rowClock = [now] { return *now; };
    listen();
    ASSERT_TRUE(app.oscInTCP.contains("lo"));
    const Bytes packet = oscbytes::message("/a");
    Bytes badLength = oscbytes::be32(static_cast<std::uint32_t>(packet.size()));
    badLength.insert(badLength.end(), packet.begin(), packet.end());
    for (int i = 0; i < 4; ++i) badLength.push_back('y');  // a length of 2038004089
    std::vector<std::string> hosts;
    for (int h = 2; h <= 11; ++h) hosts.push_back("127.0.0." + std::to_string(h));
    for (int i = 1; i < 50; ++i) hosts.push_back("127.0.0.11");
    for (const auto& host : hosts) {
        const int fd = sendFrom(host, port, badLength);
        ASSERT_GE(fd, 0) << host;
        // Closed once refused, the refusal folded before.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            char byte = 0;
            const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
            return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        }));
        ::close(fd);
    }
    *now += 1s;
    app.flushFoldedRows();
    std::vector<std::string> refused;
    for (const auto& r : app.rows)
        if (r.proto == "system" && r.message.find(" refused \u2014 ") != std::string::npos)
            refused.push_back(r.message);
    const std::string reason = " refused \u2014 bad packet length 2038004089 mid-stream";
    EXPECT_EQ(refused, (std::vector<std::string>{
                           "OSC-in TCP lo: 127.0.0.2" + reason,
                           "OSC-in TCP lo: 127.0.0.3, 127.0.0.4, 127.0.0.5, 127.0.0.6, 127.0.0.7, 127.0.0.8, "
                           "127.0.0.9, 127.0.0.10 and 1 more host" + reason + "  (\u00D758)",
                       }));
}

TEST_F(OSCInputTest, APortTakenIsReportedOnceAndRetriedUntilItBinds) {
    // Another program holds the UDP port on this interface's address.
    const int holder = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(port);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    listen();
    EXPECT_TRUE(app.oscInBindFailed);
    EXPECT_FALSE(app.oscInUDP.contains("lo"));
    EXPECT_TRUE(app.oscInTCP.contains("lo"));  // the other piece still serves
    const std::string fault = "cannot bind OSC-in " + std::to_string(port) + " on lo \u2014 retrying every 10 s";
    ASSERT_EQ(rowsWith("FAULT").size(), 1u);
    EXPECT_EQ(rowsWith("FAULT")[0].message, fault);
    EXPECT_EQ(rowsWith("FAULT")[0].source, "\u2014");
    EXPECT_EQ(app.remoteOSCStatus(), "\u00B7 listening on  127.0.0.1:" + std::to_string(port) + " (lo) TCP");

    // The tick retries: still taken, no second row; the TCP listener is kept.
    const int listenFD = app.oscInTCP.at("lo")->acceptFD();
    app.configureOSCIn();
    EXPECT_EQ(rowsWith("FAULT").size(), 1u);
    EXPECT_EQ(app.oscInTCP.at("lo")->acceptFD(), listenFD);

    // Freed: the next retry binds it at once.
    ::close(holder);
    app.configureOSCIn();
    EXPECT_TRUE(app.oscInUDP.contains("lo"));
    EXPECT_FALSE(app.oscInBindFailed);
    EXPECT_EQ(app.remoteOSCStatus(), "\u00B7 listening on  127.0.0.1:" + std::to_string(port) + " (lo) UDP + TCP");

    // Nothing else can take it now (no address reuse on the OSC socket).
    const int thief = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(thief, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    EXPECT_NE(::bind(thief, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::close(thief);
}

TEST_F(OSCInputTest, StatusLineAndKeyFollowTheSettings) {
    // Off: nothing bound, and the line says why.
    app.doc.settings.oscInEnabled = false;
    app.configureOSCIn();
    testsupport::waitUntil([] { return false; }, 50ms);
    EXPECT_TRUE(app.oscInUDP.empty() && app.oscInTCP.empty());
    EXPECT_EQ(app.oscInCurrent, std::vector<std::string>{});
    EXPECT_EQ(app.remoteOSCStatus(), "\u00B7 OSC remote is deaf \u2014 \u201Clisten for OSC\u201D is off");

    // On, but no interface allows OSC: one FAULT row, nothing to retry.
    app.doc.settings.oscInEnabled = true;
    app.machine.ifaceRules = {IfaceRule{.name = "lo", .osc = false}};
    app.configureOSCIn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !rowsWith("FAULT").empty(); }));
    EXPECT_EQ(rowsWith("FAULT")[0].message, "OSC-in is on but no interface allows OSC (Settings \u2192 network)");
    EXPECT_FALSE(app.oscInBindFailed);
    EXPECT_EQ(app.remoteOSCStatus(),
              "\u00B7 OSC remote is deaf \u2014 no interface allows OSC (Settings \u2192 network)");

    // TCP off: UDP only, and the session log says so.
    app.machine.ifaceRules = {IfaceRule{.name = "lo"}};
    app.doc.settings.oscInTCP = false;
    listen();
    EXPECT_TRUE(app.oscInTCP.empty());
    EXPECT_EQ(app.logLines.back(), "OSC-in listening on udp/" + std::to_string(port) + " (lo)");
    EXPECT_EQ(app.remoteOSCStatus(), "\u00B7 listening on  127.0.0.1:" + std::to_string(port) + " (lo) UDP");

    // Two configures in one turn: only the last key binds.
    app.doc.settings.oscInTCP = true;
    app.configureOSCIn();
    app.doc.settings.oscInTCPFraming = "slip";
    app.configureOSCIn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.oscInTCP.contains("lo"); }));
    EXPECT_EQ(app.oscInCurrent->at(2), "framing:slip");
}

TEST(OSCBindKey, NamesEverythingABindDependsOn) {
    const std::vector<NetInterface> ifaces{{.name = "eth1", .ip = "10.0.0.2"}, {.name = "eth0", .ip = "192.168.1.5"}};
    EXPECT_EQ(EngineApp::oscBindKey(false, 57130, ifaces, true), std::vector<std::string>{});
    EXPECT_EQ(EngineApp::oscBindKey(true, 57130, ifaces, true),
              (std::vector<std::string>{"port:57130", "tcp:true", "framing:auto", "eth0@192.168.1.5", "eth1@10.0.0.2"}));
    EXPECT_EQ(EngineApp::oscBindKey(true, 9000, {}, false, "slip"),
              (std::vector<std::string>{"port:9000", "tcp:false", "framing:slip"}));
}

// A real repeat of /go after the cue's debounce, arriving while the wall
// clock is stepped forward: it fires again, never dated before the first
// and dropped as a bounce.
TEST_F(OSCInputTest, ARepeatArrivingAcrossAWallClockStepIsNotTakenForABounce) {
    auto step = std::make_shared<std::atomic<std::int64_t>>(0);
    app.oscInClocks.wall = [step] { return platform::wallNow() + std::chrono::nanoseconds(step->load()); };
    CueEntry cue;
    cue.name = "Go";
    cue.trigger = trigger::OscAddress{"/go"};
    cue.debounceMs = 50;
    app.router.entries = {cue};
    app.setEnabled(true);
    listen();
    auto fired = [&] {
        return std::count_if(app.rows.begin(), app.rows.end(), [](const EngineRow& r) {
            return r.source == "osc-in" && r.message == "/go" && r.triggered == "\u25B6 Go";
        });
    };
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to = loopback(port);
    const Bytes go = oscbytes::cat({oscbytes::ostr("/go"), oscbytes::ostr(",")});
    auto send = [&] {
        ASSERT_EQ(::sendto(s, go.data(), go.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(go.size()));
    };
    send();
    ASSERT_TRUE(testsupport::waitUntil([&] { return fired() == 1; }));
    // Past the debounce, so the next /go is a real repeat.
    const auto after = platform::monoNow() + 200ms;
    testsupport::waitUntil([&] { return platform::monoNow() > after; });
    // Sent while this thread holds the main queue: it waits to be read,
    // and the wall clock is stepped ten seconds forward meanwhile.
    send();
    step->store(std::chrono::nanoseconds(10s).count());
    EXPECT_TRUE(testsupport::waitUntil([&] { return fired() >= 2; })) << [&] {
        std::string seen;
        for (const auto& r : app.rows) seen += r.proto + " " + r.message + " [" + r.triggered + "]\n";
        return seen;
    }();
    ::close(s);
}
