// The handler every received OSC packet goes to: bundles and their depth
// limit, the status query, the remote gate addresses, Eos cue events and
// plain messages with the log throttle, called directly with the bytes.
#include "engine/EngineApp.h"
#include "devices/show/EosClient.h"
#include "devices/show/EosCue.h"
#include "support/TcpFake.h"
#include "support/TestSupport.h"

#include "OSCBytes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace std::chrono_literals;
using oscbytes::Bytes;

namespace {

Bytes message(const std::string& address) { return oscbytes::cat({oscbytes::ostr(address), oscbytes::ostr(",")}); }

Bytes messageWithArgs(const std::string& address) {
    return oscbytes::cat({oscbytes::ostr(address), oscbytes::ostr(",is"), oscbytes::be32(1), oscbytes::ostr("Go")});
}

Bytes nested(Bytes inner, int bundles) {
    for (int i = 0; i < bundles; ++i) inner = oscbytes::bundle({inner});
    return inner;
}

// How many messages rows stand for: one each, or the count of their fold
// note; only rows whose message begins with `prefix`.
int countedRows(const std::vector<EngineRow>& rows, const std::string& prefix = {}) {
    int total = 0;
    const std::string note = "  (\u00D7";
    for (const auto& r : rows) {
        if (!r.message.starts_with(prefix)) continue;
        const auto at = r.message.rfind(note);
        total += at == std::string::npos ? 1 : std::stoi(r.message.substr(at + note.size()));
    }
    return total;
}

CueEntry cueOn(const std::string& name, const std::string& address) {
    CueEntry cue;
    cue.name = name;
    cue.trigger = trigger::OscAddress{address};
    return cue;
}

class OSCPackets : public ::testing::Test {
protected:
    void SetUp() override { app.router.debounceDefaultMs = 0; }

    std::vector<EngineRow> rowsFrom(const std::string& source) const {
        std::vector<EngineRow> out;
        for (const auto& r : app.rows)
            if (r.source == source) out.push_back(r);
        return out;
    }
    bool fired(const std::string& name) const {
        return std::any_of(app.firedAt.begin(), app.firedAt.end(), [&](const auto& f) {
            return std::any_of(app.router.entries.begin(), app.router.entries.end(),
                               [&](const CueEntry& e) { return e.id == f.first && e.name == name; });
        });
    }

    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    EngineApp app{defaults};
};

} // namespace

TEST_F(OSCPackets, BundlesAreUnpackedSevenDeepAndDroppedSilentlyBeyond) {
    app.router.entries = {cueOn("Go", "/go")};

    // Two bundles around "/go": handled, with the sender's host, as a
    // message; the arrival is recorded once, for the packet as received.
    app.handleOSCPacket(nested(message("/go"), 2), "127.0.0.9", 9000, 0, "eth0");
    EXPECT_TRUE(fired("Go"));
    ASSERT_EQ(rowsFrom("osc-in").size(), 1u);
    EXPECT_EQ(rowsFrom("osc-in")[0].message, "/go");
    EXPECT_EQ(rowsFrom("osc-in")[0].triggered, "\u25B7 Go \u2014 disabled");
    ASSERT_TRUE(app.oscArrivals.entry("eth0"));
    EXPECT_EQ(app.oscArrivals.entry("eth0")->count, 1);
    EXPECT_EQ(app.oscArrivals.entry("eth0")->from, std::vector<std::string>{"127.0.0.9"});

    // Eight bundles: the innermost is at depth 7, still unpacked. Nine: the
    // ninth is dropped without a row, yet the packet's arrival counts.
    app.rows.clear();
    app.firedAt.clear();
    app.handleOSCPacket(nested(message("/go"), 8), "127.0.0.9", 9000, 0, "eth0");
    EXPECT_TRUE(fired("Go"));
    app.rows.clear();
    app.firedAt.clear();
    app.handleOSCPacket(nested(message("/go"), 9), "127.0.0.9", 9000, 0, "eth0");
    EXPECT_FALSE(fired("Go"));
    EXPECT_TRUE(app.rows.empty());
    EXPECT_EQ(app.oscArrivals.entry("eth0")->count, 3);

    // An empty bundle, and bytes without an address: nothing but the arrival.
    app.handleOSCPacket(oscbytes::bundle({}), "127.0.0.9", 9000, 0, "eth0");
    app.handleOSCPacket(oscbytes::raw("garbage"), "127.0.0.7", 9000, 0, "eth0");
    EXPECT_TRUE(app.rows.empty());
    EXPECT_EQ(app.oscArrivals.entry("eth0")->count, 5);
}

TEST_F(OSCPackets, StatusQueryIsAnsweredAndFiresNothing) {
    app.router.entries = {cueOn("Status cue", "/parlane/status")};
    app.beacon.update(true);
    // A UDP query is answered from the beacon's own socket, open while the
    // beacon is on; its multicast stays on lo, on a port nobody listens on.
    app.beacon.configure(true, static_cast<std::uint16_t>(testsupport::freeUdpPort()), "lo", false);

    // Over UDP: the answer is one datagram to the asker's host and port.
    const int asker = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(asker, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(asker, reinterpret_cast<sockaddr*>(&a), &len);
    app.handleOSCPacket(message("/parlane/status"), "127.0.0.1", ntohs(a.sin_port), 0, "lo");
    pollfd p{asker, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    Bytes answer(2048);
    const ssize_t n = ::recv(asker, answer.data(), answer.size(), 0);
    ::close(asker);
    ASSERT_GT(n, 0);
    answer.resize(static_cast<std::size_t>(n));
    const Bytes expected = oscbytes::cat(
        {oscbytes::ostr("/parlane/health"), oscbytes::ostr(",sisssssiiis"), oscbytes::ostr("0.3"), oscbytes::be32(1),
         oscbytes::ostr("ENABLED")});
    ASSERT_GE(answer.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), answer.begin()));

    // Over TCP: the answer goes to the reply of the connection it came by.
    std::vector<Bytes> replies;
    app.handleOSCPacket(message("/parlane/status"), "127.0.0.9", 9000, 0, "eth0",
                        [&](std::span<const std::uint8_t> bytes) { replies.emplace_back(bytes.begin(), bytes.end()); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return replies.size() == 1; }));
    // The same message; its last-in field now names the second query.
    ASSERT_GE(replies[0].size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), replies[0].begin()));

    ASSERT_EQ(rowsFrom("osc-in").size(), 2u);
    EXPECT_EQ(rowsFrom("osc-in")[0].message,
              "/parlane/status (status query from 127.0.0.1 over UDP)");
    EXPECT_EQ(rowsFrom("osc-in")[1].message, "/parlane/status (status query from 127.0.0.9 over TCP)");
    EXPECT_FALSE(fired("Status cue"));
}

TEST_F(OSCPackets, RemoteAddressesSwitchTheGateAndFireNoCue) {
    app.router.entries = {cueOn("Enable cue", "/parlane/enable"), cueOn("Off cue", "/show/off")};
    app.handleOSCPacket(messageWithArgs("/parlane/enable"), "127.0.0.9", 9000, 0, "eth0");
    EXPECT_TRUE(app.enabled);
    EXPECT_FALSE(fired("Enable cue"));
    ASSERT_FALSE(rowsFrom("osc-in").empty());
    EXPECT_EQ(rowsFrom("osc-in").back().message, "/parlane/enable");
    EXPECT_EQ(rowsFrom("osc-in").back().triggered, "\u25B6 remote enable");

    // The show's own addresses replace the defaults, exactly as written.
    app.doc.settings.remoteDisableOSC = "/show/off";
    app.handleOSCPacket(message("/SHOW/OFF"), "127.0.0.9", 9000, 0, "eth0");
    EXPECT_TRUE(app.enabled);
    app.handleOSCPacket(message("/show/off"), "127.0.0.9", 9000, 0, "eth0");
    EXPECT_FALSE(app.enabled);
    EXPECT_FALSE(fired("Off cue"));
    EXPECT_EQ(rowsFrom("osc-in").back().triggered, "\u25B6 remote disable");

    // The same address for both: enable is asked first.
    app.doc.settings.remoteEnableOSC = "/show/off";
    app.handleOSCPacket(message("/show/off"), "127.0.0.9", 9000, 0, "eth0");
    EXPECT_TRUE(app.enabled);
}

TEST_F(OSCPackets, EosCueEventsGoToTheEosHandlerWithTheirConsole) {
    app.router.entries = {cueOn("By address", "/eos/out/event/cue/1/5/fire")};
    app.doc.settings.eosConsoles = {EosDef{.name = "Ion", .host = "127.0.0.20:3032"}};

    // From the console's host (its client is not connected): the Eos handler
    // gets the event with the console's name and the cue the address fired.
    app.handleOSCPacket(message("/eos/out/event/cue/1/5/fire"), "127.0.0.20", 9000, 0, "eth0");
    EXPECT_TRUE(fired("By address"));
    ASSERT_EQ(rowsFrom("Ion").size(), 1u);
    EXPECT_EQ(rowsFrom("Ion")[0].message, "Ion: cue 1/5 fire");
    EXPECT_EQ(rowsFrom("Ion")[0].triggered, "\u25B7 By address \u2014 disabled");

    // From a host no console lists: no console name.
    app.handleOSCPacket(message("/eos/out/event/cue/2/7/stop"), "127.0.0.99", 9000, 0, "eth0");
    ASSERT_EQ(rowsFrom("eos").size(), 1u);
    EXPECT_EQ(rowsFrom("eos")[0].message, "cue 2/7 stop");

    // An address under the prefix that is no cue event is a plain message.
    app.handleOSCPacket(message("/eos/out/event/cue/1/5/FIRE"), "127.0.0.20", 9000, 0, "eth0");
    ASSERT_EQ(rowsFrom("osc-in").size(), 1u);
    EXPECT_EQ(rowsFrom("osc-in")[0].message, "/eos/out/event/cue/1/5/FIRE");
}

TEST_F(OSCPackets, EosEventsOfAConsoleWhoseOwnClientIsConnectedAreHandledAsPlainOSC) {
    // The console, on an address of its own, with a live client connected to it.
    testsupport::TcpFake console({.script = "eos_fake.py", .args = {"--host", "127.0.0.21"}});
    ASSERT_TRUE(console.ok()) << console.error();
    const std::string host = testsupport::requireLocal("127.0.0.21:" + std::to_string(console.port()));
    app.doc.settings.eosConsoles = {EosDef{.name = "Ion", .host = host}};
    auto client = EosClient::start("Ion", host, EosClient::Timing{}, {});
    app.eosConsoles["Ion"] = client;
    ASSERT_TRUE(testsupport::waitUntil([&] { return client->snapshot().state == EosClient::State::connected; }));

    app.handleOSCPacket(message("/eos/out/event/cue/1/5/fire"), "127.0.0.21", 9000, 0, "eth0");
    app.handleOSCPacket(message("/eos/out/event/cue/1/6/fire"), "127.0.0.21", 9000, 0, "eth0");
    EXPECT_TRUE(rowsFrom("eos").empty());
    ASSERT_EQ(rowsFrom("Ion").size(), 1u);  // said once
    EXPECT_EQ(rowsFrom("Ion")[0].message,
              "Ion also sends its cues to OSC-in \u2014 Parlane's own connection already carries them, so Eos cue "
              "triggers fire once and these are handled as plain OSC");
    EXPECT_EQ(rowsFrom("osc-in").size(), 2u);
    client->shutdown();
    app.eosConsoles.clear();
}

TEST_F(OSCPackets, RepeatedMessagesThatFireNothingAreThrottledAndFiringOnesNever) {
    app.router.entries = {cueOn("Go", "/go")};
    for (int i = 0; i < 10; ++i) app.handleOSCPacket(message("/fader/1"), "127.0.0.9", 9000, 0, "eth0");
    ASSERT_EQ(rowsFrom("osc-in").size(), 1u);
    EXPECT_EQ(rowsFrom("osc-in")[0].message, "/fader/1");
    ASSERT_TRUE(rowsFrom("osc-in")[0].suggestedTrigger);
    EXPECT_EQ(*rowsFrom("osc-in")[0].suggestedTrigger, Trigger(trigger::OscAddress{"/fader/1"}));

    // The held rows come out later with their count.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            app.flushFoldedRows();
            return rowsFrom("osc-in").size() == 2;
        },
        testsupport::patience));
    EXPECT_EQ(rowsFrom("osc-in")[1].message, "/fader/1  (\u00D79)");

    for (int i = 0; i < 3; ++i) app.handleOSCPacket(message("/go"), "127.0.0.9", 9000, 0, "eth0");
    EXPECT_EQ(rowsFrom("osc-in").size(), 5u);
}

TEST(EosCueParse, ReadsCueEventAddresses) {
    struct Case {
        const char* address;
        std::optional<EosCue::Event> event;
    };
    using A = EosCue::Action;
    const Case cases[] = {
        {"/eos/out/event/cue/1/5/fire", EosCue::Event{1, "5", std::nullopt, A::fire, std::nullopt}},
        {"/eos/out/event/cue/2/12.5/3/stop", EosCue::Event{2, "12.5", 3, A::stop, std::nullopt}},
        {"/eos/out/event/cue/+1/007/resume", EosCue::Event{1, "007", std::nullopt, A::resume, std::nullopt}},
        {"/eos/out/event/cue/1/5/FIRE", std::nullopt},
        {"/eos/out/event/cue/1//fire", std::nullopt},
        {"/eos/out/event/cue/1/5/fire/", std::nullopt},
        {"/eos/out/event/cue/0/5/fire", std::nullopt},
        {"/eos/out/event/cue/-1/5/fire", std::nullopt},
        {"/eos/out/event/cue/1/5/0/fire", std::nullopt},
        {"/eos/out/event/cue/1/5", std::nullopt},
        {"/eos/out/event/cue/1/5/1/2/fire", std::nullopt},
        {"/eos/out/event/cue/99999999999999999999/5/fire", std::nullopt},
        {"/eos/out/event/cue/1/a/fire", std::nullopt},
        {"/eos/out/event/cu/1/5/fire", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(EosCue::parse(c.address, std::nullopt), c.event) << c.address;
    EXPECT_EQ(EosCue::parse("/eos/out/event/cue/1/5/fire", "Go")->label, "Go");
}

TEST_F(OSCPackets, AMessagesRowKeepsItsPlaceBeforeTheRowsOfItsSends) {
    // A peer on this machine the cues' steps send to.
    const int peer = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof at;
    ASSERT_EQ(::bind(peer, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::getsockname(peer, reinterpret_cast<sockaddr*>(&at), &len), 0);
    app.doc.settings.oscDestinations = {OSCDestination{.name = "Back", .host = "127.0.0.1", .port = ntohs(at.sin_port)}};
    app.machine.ifaceRules = {IfaceRule{.name = "lo"}};
    auto sends = [](const std::string& name, const std::string& address, const std::string& out) {
        CueEntry cue = cueOn(name, address);
        cue.actions = {action::OscSend{.dest = "Back", .address = out}};
        return cue;
    };
    app.router.entries = {sends("A", "/a", "/out/a"), sends("B", "/b", "/out/b")};
    app.router.debounceDefaultMs = 1000;
    app.setEnabled(true);
    app.rows.clear();
    app.logLines.clear();

    // One packet, matched as of its arrival as a datagram is: a cue, its
    // repeat (dropped by the debounce), a message that fires nothing,
    // another cue.
    app.handling(platform::monoNow(), [&] {
        app.handleOSCPacket(oscbytes::bundle({message("/a"), message("/a"), message("/none"), message("/b")}),
                            "127.0.0.9", 9000, 0, "lo");
    });
    std::vector<std::string> heard;
    for (int i = 0; i < 2; ++i) {
        pollfd p{peer, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 5000), 1);
        char buf[256];
        const ssize_t n = ::recv(peer, buf, sizeof buf, 0);
        ASSERT_GT(n, 0);
        heard.emplace_back(buf, ::strnlen(buf, static_cast<std::size_t>(n)));
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"/out/a", "/out/b"}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.rows.size() == 6; }));
    std::vector<std::string> order;
    for (const auto& r : app.rows) order.push_back(r.source + " " + r.proto + " " + r.message + " " + r.triggered);
    // The repeat's own row is held by the throttle, as a repeat that fires
    // nothing always is.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "osc-in OSC /a \u25B6 A",
                         "rule RULE 'A': debounced \u2014 the same message again 0 ms after the first ",
                         "osc-in OSC /none ",
                         "osc-in OSC /b \u25B6 B",
                         "A SEND osc Back /out/a \u2192 ok ",
                         "B SEND osc Back /out/b \u2192 ok ",
                     }));
    EXPECT_TRUE(app.logLines.empty());  // nothing wrote a line of its own between them
    ::close(peer);
}

TEST_F(OSCPackets, AFloodOfStatusQueriesDrawsABoundedNumberOfAnswersAndFoldedRows) {
    app.beacon.update(true);
    app.beacon.configure(true, static_cast<std::uint16_t>(testsupport::freeUdpPort()), "lo", false);

    // Whoever the queries name gets the answers: a socket on every loopback
    // address stands for the forged senders.
    const int victim = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(victim, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(victim, reinterpret_cast<sockaddr*>(&a), &len);
    const std::uint16_t port = ntohs(a.sin_port);

    // 200 queries naming one address, then one from each of 200 others.
    constexpr int kQueries = 200;
    for (int i = 0; i < kQueries; ++i) app.handleOSCPacket(message("/parlane/status"), "127.0.0.1", port, 0, "lo");
    for (int i = 0; i < kQueries; ++i)
        app.handleOSCPacket(message("/parlane/status"), "127.0.1." + std::to_string(i + 1), port, 0, "lo");

    // The beacon sends its answers on its own queue, in turn: once it has
    // taken a later request, every answer has been sent.
    (void)app.beacon.fields();
    int answers = 0;
    Bytes buf(2048);
    while (::recv(victim, buf.data(), buf.size(), 0) > 0) ++answers;
    ::close(victim);
    // The flood took well under a second; even spread over two, the limits
    // allow no more than this.
    EXPECT_GE(answers, 1);
    EXPECT_LE(answers, 2 * StatusAnswers::inAll);
    // A row per answered query at most, and the unanswered ones folded into
    // one shown now and one later with its count.
    const auto rows = rowsFrom("osc-in");
    EXPECT_LE(rows.size(), static_cast<std::size_t>(2 * StatusAnswers::inAll + 1));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().message, "/parlane/status (status query from 127.0.0.1 over UDP)");
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const EngineRow& r) {
        return r.message.find(" \u2014 not answered: status queries are answered at most 4 times a second per "
                              "address and 10 in all") != std::string::npos;
    }));
}

// One sender's flood of unique addresses that fire nothing: the rows of the
// first few, then the flood said once and the rest counted in one row, and
// the throttle's keys bounded.
TEST_F(OSCPackets, AFloodOfUniqueAddressesCostsAFewRows) {
    app.router.entries = {cueOn("Go", "/go")};
    constexpr int kFlood = 20000;
    for (int i = 0; i < kFlood; ++i)
        app.handleOSCPacket(message("/unique/" + std::to_string(i)), "127.0.0.9", 9000, 0, "eth0");
    // A message that fires a cue still has its row at once.
    app.handleOSCPacket(message("/go"), "127.0.0.9", 9000, 0, "eth0");
    EXPECT_TRUE(fired("Go"));
    EXPECT_EQ(rowsFrom("osc-in").back().message, "/go");

    // The first rows of new addresses spend the family's pace like any
    // other: its burst, and its pace over however long the flood took.
    const std::size_t shown = rowsFrom("osc-in").size() - 1;
    EXPECT_LE(shown, 100u);
    EXPECT_LE(app.logThrottle.trackedCount(), LogThrottle::maxKeys);
    app.rows.clear();
    app.flushFoldedRows();
    // The flood said, the messages of the addresses not kept counted, and
    // those of the addresses kept beyond the pace: every message once.
    const auto folded = rowsFrom("osc-in");
    ASSERT_EQ(folded.size(), 3u);
    EXPECT_EQ(folded[0].message, LogThrottle::floodText());
    const std::string more = "\u2026 and ";
    const long long notKept = std::stoll(folded[1].message.substr(more.size()));
    EXPECT_EQ(folded[1].message, LogThrottle::moreText(notKept));
    EXPECT_EQ(folded[2].message,
              LogThrottle::heldBackText(kFlood - static_cast<long long>(shown) - notKept, LogThrottle::messages()));
}

// Repeats through many addresses share one pace of rows: once their windows
// pass, a few of the folded rows show and the rest are counted in one row,
// so nothing goes unsaid and a flood through many addresses costs a few rows.
TEST_F(OSCPackets, RepeatsThroughManyAddressesShareOnePaceOfRows) {
    constexpr int kAddresses = 200;  // all kept: within the keys the throttle takes freely
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < kAddresses; ++i)
            app.handleOSCPacket(message("/many/" + std::to_string(i)), "127.0.0.9", 9000, 0, "eth0");
    // A new address's first row spends the pace too: a burst of them shows
    // at once, not one per address.
    EXPECT_LT(countedRows(rowsFrom("osc-in"), "/many/"), kAddresses / 2);

    const std::string more = "\u2026 and ";
    int shown = 0;
    long long counted = 0;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        app.flushFoldedRows();
        shown = countedRows(rowsFrom("osc-in"), "/many/");
        counted = 0;
        for (const auto& r : rowsFrom("osc-in"))
            if (r.message.starts_with(more)) counted += std::stoll(r.message.substr(more.size()));
        return shown + counted == 2 * kAddresses;
    }, 15s)) << shown << " shown, " << counted << " counted";
    EXPECT_GT(counted, 0);
    EXPECT_LT(rowsFrom("osc-in").size(), static_cast<std::size_t>(kAddresses) / 2);
}

// Sixty addresses of 65,499 bytes, each sent 5 times a second (300
// messages a second), none firing: the OSC rows keep their family's pace
// whatever an address's length, each quotes a bounded part of its address
// and says its whole length (offering no cue trigger: the Monitor would
// keep it whole), every message is counted once, and the throttle never
// keeps an address whole.
TEST_F(OSCPackets, LongAddressesKeepThePaceAndAreQuotedInPart) {
    const auto now = std::make_shared<platform::MonoTime>(std::chrono::hours(1));
    app.rowClock = [now] { return *now; };
    constexpr std::size_t kLength = 65499;
    constexpr int kAddresses = 60;
    constexpr int kPerSecond = 300;
    constexpr int kSeconds = 3;
    std::vector<Bytes> packets;
    for (int i = 0; i < kAddresses; ++i) {
        std::string address = "/huge/" + std::to_string(i) + "/";
        address.resize(kLength, 'x');
        packets.push_back(message(address));
    }
    std::vector<std::size_t> rowsIn;  // each second's, the display tick's included
    std::size_t mostKept = 0;
    for (int s = 0; s < kSeconds; ++s) {
        const std::size_t before = app.rows.size();
        for (int n = 0; n < kPerSecond; ++n) {
            app.handleOSCPacket(packets[static_cast<std::size_t>((s * kPerSecond + n) % kAddresses)], "127.0.0.9",
                                9000, 0, "eth0");
            *now += std::chrono::microseconds(1000000 / kPerSecond);
            mostKept = std::max(mostKept, app.logThrottle.trackedBytes());
        }
        app.flushFoldedRows();
        rowsIn.push_back(app.rows.size() - before);
    }
    for (int s = 0; s < 3; ++s) {
        *now += 1s;
        app.flushFoldedRows();
    }
    // A family's pace, its burst in the first second, and beside it the rows
    // that count what it held back (a pace may give one more a second from
    // the part of a row it had saved).
    const auto pace = static_cast<std::size_t>(LogThrottle::sharedRowsPerSecond) + 1 + 3;
    EXPECT_LE(rowsIn[0], static_cast<std::size_t>(LogThrottle::sharedRowBurst) + pace);
    for (int s = 1; s < kSeconds; ++s) EXPECT_LE(rowsIn[static_cast<std::size_t>(s)], pace) << "second " << s;
    EXPECT_LT(mostKept, kLength);

    const std::string more = "\u2026 and ";
    long long counted = 0;
    for (const auto& r : rowsFrom("osc-in")) {
        EXPECT_LE(r.message.size(), 400u);
        if (r.message.starts_with(more)) {
            counted += std::stoll(r.message.substr(more.size()));
            continue;
        }
        ASSERT_TRUE(r.message.starts_with("/huge/")) << r.message.substr(0, 400);
        EXPECT_NE(r.message.find("xxx\u2026 (65,499 bytes)"), std::string::npos) << r.message;
        EXPECT_FALSE(r.suggestedTrigger) << r.message;
    }
    EXPECT_EQ(countedRows(rowsFrom("osc-in"), "/huge/") + counted, kPerSecond * kSeconds);
}

// A datagram of 3,600 messages hands on the first 64 (counted through nested
// bundles) and says how many it left out, folded like other rows: the row
// of several such packets says how many they left out in all.
TEST_F(OSCPackets, ABundleHandsOnAtMost64MessagesAndSaysTheRest) {
    // The rows fold at times the test chooses.
    const auto now = std::make_shared<platform::MonoTime>(std::chrono::hours(1));
    app.rowClock = [now] { return *now; };
    app.router.entries = {cueOn("Last taken", "/m/63"), cueOn("Left out", "/m/64")};
    std::vector<Bytes> first;
    for (int i = 0; i < 10; ++i) first.push_back(message("/m/" + std::to_string(i)));
    std::vector<Bytes> elements{oscbytes::bundleOf(first)};  // ten messages inside a bundle
    for (int i = 10; i < 3600; ++i) elements.push_back(message("/m/" + std::to_string(i)));
    const Bytes packet = oscbytes::bundleOf(elements);
    ASSERT_LE(packet.size(), 65507u);  // one datagram

    app.handleOSCPacket(packet, "127.0.0.9", 9000, 0, "eth0");
    EXPECT_TRUE(fired("Last taken"));
    EXPECT_FALSE(fired("Left out"));
    const std::string leftOut =
        "a packet from 127.0.0.9 on eth0 held more than 64 messages \u2014 3536 more left out";
    auto said = rowsFrom("osc-in");
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back().message, leftOut);
    // The 64 new addresses' rows spend the pace of OSC's rows: its burst
    // shows, then the one that fired, then what the packet left out.
    EXPECT_EQ(said.size(), static_cast<std::size_t>(LogThrottle::sharedRowBurst) + 2);

    // Again at once: the same row is folded, and comes later with its count
    // and the sum of what the packets left out.
    app.rows.clear();
    for (int i = 0; i < 20; ++i) app.handleOSCPacket(packet, "127.0.0.9", 9000, 0, "eth0");
    *now += 1s;
    app.flushFoldedRows();
    std::vector<std::string> folded;
    for (const auto& r : rowsFrom("osc-in"))
        if (r.message.find("left out") != std::string::npos) folded.push_back(r.message);
    EXPECT_EQ(folded, std::vector<std::string>{"packets from 127.0.0.9 on eth0 held more than 64 messages each \u2014 "
                                               "70720 more left out in all  (\u00D720)"});
}

// Repeats an outside peer sends of the rows that were written one per
// message: the remote gate addresses, Eos cue events and the repeats a
// cue's debounce drops. The first row shows; the rest are folded.
TEST_F(OSCPackets, RepeatsFromOutsideAreFolded) {
    struct Case {
        const char* what;
        std::string address;
        std::string source;
    };
    const Case cases[] = {
        {"remote enable", "/parlane/enable", "osc-in"},
        {"Eos cue event", "/eos/out/event/cue/1/5/fire", "eos"},
        {"a debounced cue's repeats", "/go", "rule"},
    };
    constexpr int kRepeats = 1000;
    for (const auto& c : cases) {
        app.rows.clear();
        app.router.entries = {cueOn("Go", "/go")};
        app.router.debounceDefaultMs = 60000;
        for (int i = 0; i < kRepeats; ++i) app.handleOSCPacket(message(c.address), "127.0.0.9", 9000, 0, "eth0");
        // Folded a window at a time: a handful of rows, however slow the machine.
        EXPECT_LE(rowsFrom(c.source).size(), 20u) << c.what;
        // Every message is counted in a row: the cue's own first pass made no rule row.
        const int expected = c.source == "rule" ? kRepeats - 1 : kRepeats;
        EXPECT_TRUE(testsupport::waitUntil([&] {
            app.flushFoldedRows();
            return countedRows(rowsFrom(c.source)) == expected;
        }, testsupport::patience)) << c.what << ": " << countedRows(rowsFrom(c.source));
    }
}
