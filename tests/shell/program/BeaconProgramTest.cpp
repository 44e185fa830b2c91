// The health beacon of the built program, as the monitoring companion meets
// it: multicast on the loopback once the show is up, and the same message
// answering "/parlane/status" over UDP (from the beacon's own socket) and over
// TCP. Each test runs the program in a network namespace of its own, so
// nothing it sends leaves that namespace's lo.
#include "beacon/HealthBeacon.h"
#include "beacon/HealthDecode.h"
#include "dmx/UdpListener.h"
#include "net/OSCEncode.h"
#include "shell/program/ProgramRun.h"
#include "support/LibloTools.h"
#include "support/NetnsThread.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using beacontest::decodeHealth;
using beacontest::Health;
using programtest::Home;
using programtest::Program;

namespace {

constexpr std::uint16_t kBeaconOscIn = 57130;  // the show's usual OSC-in port, free in the namespace

std::vector<std::uint8_t> statusQuery() { return *OSCEncode::message("/parlane/status", {}); }

// A "/parlane/status" query over TCP with length-prefixed framing; the
// answer's packet, or nothing when none came whole in time.
std::optional<std::vector<std::uint8_t>> askOverTCP(std::chrono::milliseconds within) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kBeaconOscIn);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        if (fd >= 0) ::close(fd);
        return std::nullopt;
    }
    const auto query = statusQuery();
    std::vector<std::uint8_t> framed{0, 0, 0, static_cast<std::uint8_t>(query.size())};
    framed.insert(framed.end(), query.begin(), query.end());
    (void)!::send(fd, framed.data(), framed.size(), MSG_NOSIGNAL);
    std::vector<std::uint8_t> got;
    const auto end = std::chrono::steady_clock::now() + within;
    std::optional<std::vector<std::uint8_t>> answer;
    while (!answer && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) != 1) continue;
        std::uint8_t buf[4096];
        const auto n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.insert(got.end(), buf, buf + n);
        if (got.size() < 4) continue;
        const std::size_t size =
            (std::size_t{got[0]} << 24) | (std::size_t{got[1]} << 16) | (std::size_t{got[2]} << 8) | got[3];
        if (got.size() >= 4 + size) answer = std::vector<std::uint8_t>(got.begin() + 4, got.begin() + 4 + long(size));
    }
    ::close(fd);
    return answer;
}

std::int64_t programNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The show of both tests: ENABLED from the start, listening for OSC on lo,
// one destination (oscdump) and one cue "/go" that sends "/fired" to it; the
// beacon limited to lo.
void beaconShow(ParlaneDocument& show, int dumpPort, bool beaconOn) {
    show.settings.startEnabled = true;
    show.settings.oscInEnabled = true;
    show.settings.oscInTCPFraming = "lengthPrefixed";
    show.settings.debounceMs = 0;
    show.settings.beaconEnabled = beaconOn;
    show.settings.beaconInterfaces = "lo";
    show.settings.oscDestinations = {
        OSCDestination{.name = "Desk", .host = "127.0.0.1", .port = static_cast<std::uint16_t>(dumpPort)}};
    CueEntry cue;
    cue.name = "Go";
    cue.trigger = trigger::OscAddress{.address = "/go"};
    cue.actions = {action::OscSend{.dest = "Desk", .address = "/fired", .args = {}}};
    show.entries = {cue};
}

void expectFullMessage(const Health& h, const std::string& how) {
    EXPECT_EQ(h.version, "0.3") << how;
    EXPECT_EQ(h.on, 1) << how;
    EXPECT_EQ(h.status, "ENABLED") << how;
    EXPECT_NE(h.lastIn.find("/parlane/status"), std::string::npos) << how << ": " << h.lastIn;
    EXPECT_NE(h.lastOut.find("/fired"), std::string::npos) << how << ": " << h.lastOut;
    EXPECT_EQ(h.doc, "Show.parlane") << how;
    EXPECT_EQ(h.host, HealthBeacon::computerName()) << how;
    EXPECT_GE(h.count, 1) << how;
    EXPECT_LE(std::abs(h.lastInAt - programNow()), 10) << how;
    EXPECT_LE(std::abs(h.lastOutAt - programNow()), 10) << how;
    EXPECT_EQ(h.decks, "-") << how;
}

}  // namespace

TEST(BeaconProgram, MulticastsOnTheLoopbackAndAnswersStatusQueriesOverUDPAndTCP) {
    NetnsHere ns;
    REQUIRE_NETNS(ns);
    const int dumpPort = testsupport::freeUdpPort();
    testsupport::Oscdump dump(dumpPort);
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) is not installed";
    UdpListener beaconHeard(HealthBeacon::defaultPort);
    ASSERT_GE(beaconHeard.fd, 0);
    ASSERT_TRUE(beaconHeard.join(HealthBeacon::group, "lo"));

    Home home;
    ParlaneDocument show;
    beaconShow(show, dumpPort, true);
    MachineConfig machine;
    machine.ifaceRules = {IfaceRule{.name = "lo"}};
    home.prepare(show, machine);

    Program parlane(home.path);
    ASSERT_TRUE(home.logHasPart(" cue entries. ENABLED.")) << parlane.stderrText();
    ASSERT_TRUE(home.logHasPart("OSC-in listening on udp/57130 (lo) + tcp (lo)")) << parlane.stderrText();
    // The first pass comes half a second after the settings are applied.
    const auto first = beaconHeard.next(testsupport::patience);
    ASSERT_TRUE(first) << "no health message multicast on lo";
    const auto firstHealth = decodeHealth(first->bytes);
    ASSERT_TRUE(firstHealth) << "not a \"/parlane/health\" \",sisssssiiis\" message";
    EXPECT_EQ(firstHealth->status, "ENABLED");
    EXPECT_EQ(firstHealth->doc, "Show.parlane");

    ASSERT_TRUE(testsupport::oscsend("osc.udp://127.0.0.1:" + std::to_string(kBeaconOscIn), "/go"));
    const auto fired = dump.line(10s);
    ASSERT_TRUE(fired) << parlane.stderrText();
    EXPECT_NE(fired->find("/fired"), std::string::npos) << *fired;

    // Over UDP: the answer comes from the beacon's own socket.
    UdpListener asker(0);
    ASSERT_GE(asker.fd, 0);
    ASSERT_TRUE(asker.send(statusQuery(), "127.0.0.1", kBeaconOscIn));
    const auto udpAnswer = asker.next(10s);
    ASSERT_TRUE(udpAnswer) << "no answer to the UDP status query";
    EXPECT_EQ(udpAnswer->fromPort, first->fromPort);
    const auto overUDP = decodeHealth(udpAnswer->bytes);
    ASSERT_TRUE(overUDP);
    expectFullMessage(*overUDP, "UDP");

    const auto tcpAnswer = askOverTCP(10s);
    ASSERT_TRUE(tcpAnswer) << "no answer to the TCP status query";
    const auto overTCP = decodeHealth(*tcpAnswer);
    ASSERT_TRUE(overTCP);
    expectFullMessage(*overTCP, "TCP");
    EXPECT_GE(overTCP->count, overUDP->count);
    EXPECT_TRUE(parlane.terminateCleanly()) << parlane.err();
}

TEST(BeaconProgram, SwitchedOffItIsSilentAndAnswersOnlyOverTCP) {
    NetnsHere ns;
    REQUIRE_NETNS(ns);
    const int dumpPort = testsupport::freeUdpPort();
    UdpListener beaconHeard(HealthBeacon::defaultPort);
    ASSERT_GE(beaconHeard.fd, 0);
    ASSERT_TRUE(beaconHeard.join(HealthBeacon::group, "lo"));

    Home home;
    ParlaneDocument show;
    beaconShow(show, dumpPort, false);
    MachineConfig machine;
    machine.ifaceRules = {IfaceRule{.name = "lo"}};
    home.prepare(show, machine);

    Program parlane(home.path);
    ASSERT_TRUE(home.logHasPart(" cue entries. ENABLED.")) << parlane.stderrText();
    ASSERT_TRUE(home.logHasPart("OSC-in listening on udp/57130 (lo) + tcp (lo)")) << parlane.stderrText();

    // The UDP query is handled first: its answer, had there been one, would
    // have been sent before the TCP answer is built on the same queue.
    UdpListener asker(0);
    ASSERT_GE(asker.fd, 0);
    ASSERT_TRUE(asker.send(statusQuery(), "127.0.0.1", kBeaconOscIn));
    ASSERT_TRUE(home.logHasPart("status query from 127.0.0.1 over UDP"));
    const auto tcpAnswer = askOverTCP(10s);
    ASSERT_TRUE(tcpAnswer) << "no answer to the TCP status query";
    const auto overTCP = decodeHealth(*tcpAnswer);
    ASSERT_TRUE(overTCP);
    EXPECT_EQ(overTCP->status, "ENABLED");
    EXPECT_EQ(overTCP->doc, "Show.parlane");
    EXPECT_NE(overTCP->lastIn.find("/parlane/status"), std::string::npos) << overTCP->lastIn;
    EXPECT_FALSE(asker.next(0ms)) << "the UDP query was answered";
    // Past the first pass and the next timer's: nothing was multicast.
    EXPECT_FALSE(beaconHeard.next(2500ms)) << "a health message was multicast";
    EXPECT_TRUE(parlane.terminateCleanly()) << parlane.err();
}
