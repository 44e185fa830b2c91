// The Videohub client against a fake router on 127.0.0.1: what it learns from
// the dump, what it sends for a route, how it answers each kind of refusal,
// and which route changes it calls external.
#include "devices/video/VideohubRig.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vhtest::Heard;
using State = VideohubClient::State;

namespace {

std::string withoutPings(std::string bytes) {
    for (std::size_t at; (at = bytes.find("PING:\n\n")) != std::string::npos;) bytes.erase(at, 7);
    return bytes;
}

struct Router {
    explicit Router(std::vector<std::string> args = {"--inputs", "6", "--outputs", "6", "--model", "Smart Videohub"},
                    VideohubClient::Timing timing = vhtest::quick())
        : fake({.script = "videohub_fake.py", .args = std::move(args)}), hub(vhtest::client(*heard, "Main", timing)) {}
    testsupport::TcpFake fake;
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    std::shared_ptr<VideohubClient> hub;

    bool connect() {
        if (!fake.ok()) return false;
        hub->configure(vhtest::at(fake.port()), true);
        // The routing block is handled once its state change follows the map.
        return testsupport::waitUntil([&] {
                   const auto t = heard->texts();
                   auto map = std::find_if(t.begin(), t.end(), [](const std::string& x) {
                       return x.rfind("vh: route map received", 0) == 0;
                   });
                   return map != t.end() && std::find(map, t.end(), "state: connected") != t.end();
               }) &&
               hub->state() == State::connected;
    }
};

} // namespace

TEST(VideohubProtocol, CountsAsConnectedOnlyOnceTheRouterDescribesItself) {
    // A router that sends its preamble and then waits.
    testsupport::TcpFake fake({.args = {"--greet", vhtest::hex("PROTOCOL PREAMBLE:\nVersion: 2.8\n\n")}});
    ASSERT_TRUE(fake.ok()) << fake.error();
    auto heard = std::make_shared<Heard>();
    auto timing = vhtest::quick();
    timing.silence = 20;  // the device block comes when the test sends it, however slow the machine
    auto hub = vhtest::client(*heard, "Main", timing);
    hub->configure("  " + vhtest::at(fake.port()) + "\t", true);

    ASSERT_TRUE(heard->waitFor("log: videohub 'Main' speaks protocol 2.8"));
    EXPECT_TRUE(heard->has("log: videohub 'Main' tcp up: " + vhtest::at(fake.port()) + " — awaiting dump"));
    EXPECT_EQ(hub->state(), State::connecting);
    EXPECT_EQ(hub->route(1, 3), "videohub not connected");
    EXPECT_EQ(hub->snapshot().protocolVersion, "2.8");

    // Pings go out and are answered before the device block.
    ASSERT_TRUE(fake.waitFor([&] { return fake.received().find("PING:\n\n") != std::string::npos; }));
    ASSERT_TRUE(fake.command("send " + vhtest::hex("ACK\n\n")));
    ASSERT_TRUE(heard->waitFor("log: videohub 'Main' answers pings"));

    ASSERT_TRUE(fake.command("send " + vhtest::hex("VIDEOHUB DEVICE:\nDevice present: TrUe\nModel name: Hub\n"
                                                   "Video inputs: 4\nVideo outputs: 3\n\n")));
    ASSERT_TRUE(heard->waitFor("system: videohub: Hub (4×3)"));
    EXPECT_EQ(hub->state(), State::connected);
    EXPECT_TRUE(heard->has("log: videohub 'Main' connected: Hub"));
    const auto snap = hub->snapshot();
    EXPECT_EQ(snap.inputs, 4);
    EXPECT_EQ(snap.outputs, 3);
    EXPECT_EQ(snap.deviceName, "Hub");
}

TEST(VideohubProtocol, RoutesGoOutAsOneBlockAndTheirAnswersAreJudged) {
    Router r;
    ASSERT_TRUE(r.connect()) << r.fake.error();
    auto& heard = *r.heard;
    auto& hub = *r.hub;
    EXPECT_EQ(heard.count("vh: route map received: 6 output(s)"), 1);
    EXPECT_EQ(heard.countPrefix("route: "), 0);  // the first map is learned, not changed
    EXPECT_EQ(hub.snapshot().outputLabels.at(0), "Output 1");

    // Output 1 to input 3: exactly one routing block, and its confirmation
    // is ours.
    EXPECT_EQ(hub.route(1, 3), std::nullopt);
    ASSERT_TRUE(heard.waitFor("route: 1←3 ours"));
    // The fake's record of what it read can come after its answer.
    const std::string block = "VIDEO OUTPUT ROUTING:\n0 2\n\n";
    r.fake.waitFor([&] { return withoutPings(r.fake.received(1)) == block; });
    EXPECT_EQ(withoutPings(r.fake.received(1)), block);
    ASSERT_TRUE(heard.waitFor("log: videohub 'Main' ACK: route out 1 ← in 3"));

    // Another client routes output 2 to input 5: external.
    ASSERT_TRUE(r.fake.command("route 1 4"));
    ASSERT_TRUE(heard.waitFor("route: 2←5 external"));
    ASSERT_TRUE(r.fake.sync());

    // Already in place: nothing is written, the result says so.
    const auto sentBefore = withoutPings(r.fake.received(1));
    EXPECT_EQ(hub.route(2, 5), "already routed: out 2 ← in 5");
    // Partly in place: the rest goes, the note is said before route() returns.
    EXPECT_EQ(hub.route({{2, 5}, {3, 1}}), std::nullopt);
    EXPECT_TRUE(heard.has("vh: already routed: out 2 ← in 5"));
    ASSERT_TRUE(heard.waitFor("route: 3←1 ours"));
    const std::string both = sentBefore + "VIDEO OUTPUT ROUTING:\n2 0\n\n";
    r.fake.waitFor([&] { return withoutPings(r.fake.received(1)) == both; });
    EXPECT_EQ(withoutPings(r.fake.received(1)), both);

    // An output locked by another client refuses the whole command, whatever
    // the other pairs; the client's own lock letter does not.
    ASSERT_TRUE(r.fake.command("lock 3 L"));
    ASSERT_TRUE(r.fake.command("lock 4 O"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return hub.snapshot().locks.at(4) == "O"; }));
    EXPECT_EQ(hub.route(4, 1), "output 4 is locked by another client");
    EXPECT_EQ(hub.route({{1, 1}, {4, 2}}), "output 4 is locked by another client");
    EXPECT_EQ(hub.route(5, 1), std::nullopt);
    ASSERT_TRUE(heard.waitFor("route: 5←1 ours"));

    // The same host again changes nothing: the route queued behind it still
    // goes out on the same connection.
    r.hub->configure(vhtest::at(r.fake.port()), true);
    EXPECT_EQ(hub.route(6, 2), std::nullopt);
    ASSERT_TRUE(heard.waitFor("route: 6←2 ours"));
    ASSERT_TRUE(r.fake.sync());
    EXPECT_EQ(r.fake.accepted(), 1);

    // A number whose wire form would overflow is refused, not sent.
    EXPECT_EQ(hub.route(INT64_MIN, 1), "not a router port: out " + std::to_string(INT64_MIN) + " ← in 1");
    EXPECT_EQ(heard.count("vh: route map received: 6 output(s)"), 1);
    EXPECT_EQ(heard.countPrefix("fault: "), 0);
    // Every session-log line names the hub: the log has no source column.
    for (const auto& t : heard.texts())
        if (t.starts_with("log: ")) EXPECT_TRUE(t.starts_with("log: videohub 'Main' ")) << t;
}

// A port the hub did not declare is out of range: a route to it is refused
// at once, and the hub's own word of a route on it is neither kept nor
// reported.
TEST(VideohubProtocol, ARouteOnAPortTheHubDidNotDeclareIsOutOfRange) {
    Router r;
    ASSERT_TRUE(r.connect()) << r.fake.error();
    auto& heard = *r.heard;
    auto& hub = *r.hub;
    const std::vector<std::pair<std::vector<VideohubClient::Route>, std::string>> refused = {
        {{{7, 1}}, "output 7 is out of range: the hub has 6 outputs"},
        {{{0, 1}}, "output 0 is out of range: the hub has 6 outputs"},
        {{{1, 2}, {2, 7}}, "input 7 is out of range: the hub has 6 inputs"},
        {{{1, 1}, {1025, 1}}, "output 1025 is out of range: the hub has 6 outputs"},
    };
    for (const auto& [routes, why] : refused) EXPECT_EQ(hub.route(routes), why) << VideohubClient::pairsText(routes);

    // The router's own routes on its outputs 7 and 9 and to its input 8;
    // then one on output 1, which says they were all read.
    for (const auto* c : {"route 6 1", "route 8 2", "route 2 7", "route 0 5"}) ASSERT_TRUE(r.fake.command(c));
    ASSERT_TRUE(heard.waitFor("route: 1←6 external"));
    EXPECT_EQ(heard.countPrefix("route: "), 1);
    EXPECT_EQ(heard.count("vh: route map received: 6 output(s)"), 1);
    EXPECT_EQ(heard.countPrefix("vh: route map received"), 1);
    const auto routing = hub.snapshot().routing;
    EXPECT_EQ(routing.size(), 6u);
    EXPECT_EQ(routing.at(2), 2);
    ASSERT_TRUE(r.fake.sync());
    EXPECT_EQ(withoutPings(r.fake.received(1)), "");
}

// A hub that stops working while a cue's route is on its way: the route is
// given up on as never confirmed, in words that say the hub may still carry
// it out, and the silence ends the connection. When the hub works again it
// carries the route out: that is this program's route taking effect late,
// not another client's change, while the route is remembered; when the
// next connection's dump already holds it, the route is said to be in place
// after all.
TEST(VideohubProtocol, ARouteAFrozenHubCarriesOutLateIsOursNotAnotherClients) {
    struct Case {
        const char* label;
        double memory;
        const char* thaw;
        std::string heard;  // how it begins
        int routeChanges;
    };
    const std::vector<Case> cases = {
        {"remembered", 300.0, "freeze off", "route: 4←6 late", 1},
        {"forgotten", 0.0, "freeze off", "route: 4←6 external", 1},
        {"in the next dump", 300.0, "freeze off acting-first",
         "vh: videohub 'Main' route out 4 ← in 6 is in place after all, ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto timing = vhtest::quick();
        timing.routeExpiry = 0.3;  // given up on long before the silence ends the connection
        timing.silence = 2.0;      // and the next connection waits for its dump no longer than that
        timing.givenUpMemory = c.memory;
        Router r({"--inputs", "6", "--outputs", "6", "--model", "Smart Videohub"}, timing);
        ASSERT_TRUE(r.connect()) << r.fake.error();
        auto& heard = *r.heard;
        ASSERT_TRUE(r.fake.command("freeze on"));
        EXPECT_EQ(r.hub->route(4, 6), std::nullopt);
        ASSERT_TRUE(heard.waitFor(
            "fault: videohub 'Main' route out 4 ← in 6 was never confirmed by the hub; the hub may still carry it out"));
        ASSERT_TRUE(heard.waitFor("fault: videohub 'Main' silent for 2 s — reconnecting"));
        ASSERT_TRUE(r.fake.waitFor([&] { return r.fake.accepted() >= 2; }));
        ASSERT_TRUE(r.fake.command(c.thaw));
        ASSERT_TRUE(heard.waitForPrefix(c.heard));
        ASSERT_TRUE(testsupport::waitUntil([&] { return r.hub->state() == State::connected; }));
        EXPECT_EQ(heard.countPrefix("route: "), c.routeChanges);
        EXPECT_EQ(r.hub->snapshot().routing.at(3), 5);
    }
}

TEST(VideohubProtocol, AnUnconfirmedRouteIsReportedAfterItsExpiry) {
    Router r;
    ASSERT_TRUE(r.connect()) << r.fake.error();
    auto& heard = *r.heard;
    ASSERT_TRUE(r.fake.command("hold on"));  // acknowledged, never done

    const auto sent = std::chrono::steady_clock::now();
    EXPECT_EQ(r.hub->route(1, 3), std::nullopt);
    const std::string unconfirmed =
        "fault: videohub 'Main' route out 1 ← in 3 was never confirmed by the hub; the hub may still carry it out";
    ASSERT_TRUE(heard.waitFor(unconfirmed));
    for (const auto& s : heard.all()) {
        if (s.what != unconfirmed) continue;
        const double after = std::chrono::duration<double>(s.at - sent).count();
        // Between the expiry and one ping period past it (scaled: 5 to 15 s).
        EXPECT_GE(after, vhtest::quick().routeExpiry);
        EXPECT_LT(after, vhtest::quick().routeExpiry + 3 * vhtest::quick().pingEvery);
    }

    // The same on an output that another client locks meanwhile says why.
    EXPECT_EQ(r.hub->route(2, 1), std::nullopt);
    ASSERT_TRUE(r.fake.command("lock 1 L"));
    ASSERT_TRUE(
        heard.waitFor("fault: videohub 'Main' route out 2 ← in 1 was never confirmed by the hub (that output is locked "
                      "by another client)"));
    EXPECT_EQ(heard.count(unconfirmed), 1);
    EXPECT_EQ(heard.countPrefix("route: "), 0);
}

TEST(VideohubProtocol, ASplitOrCarriageReturnDumpReadsTheSame) {
    struct Learned {
        std::vector<std::string> said;
        VideohubClient::Snapshot snap;
    };
    auto learn = [](std::vector<std::string> commands) {
        // A dump written a byte at a time takes its time on a busy machine:
        // the rule for a router that never sends one must not end it first.
        auto timing = vhtest::quick();
        timing.silence = 20;
        Router r({"--inputs", "6", "--outputs", "6", "--model", "Smart Videohub"}, timing);
        for (const auto& c : commands) EXPECT_TRUE(r.fake.command(c));
        EXPECT_TRUE(r.connect());
        Learned out;
        for (auto& t : r.heard->texts())
            if (t.rfind("log: videohub 'Main' tcp up", 0) != 0 && t != "log: videohub 'Main' answers pings")
                out.said.push_back(t);
        out.snap = r.hub->snapshot();
        return out;
    };
    const auto whole = learn({});
    ASSERT_EQ(whole.snap.routing.size(), 6u);
    ASSERT_EQ(whole.snap.inputLabels.size(), 6u);
    for (const auto& commands : std::vector<std::vector<std::string>>{{"split on"}, {"crlf on"}, {"split on", "crlf on"}}) {
        const auto got = learn(commands);
        EXPECT_EQ(got.said, whole.said) << commands.back();
        EXPECT_EQ(got.snap.routing, whole.snap.routing);
        EXPECT_EQ(got.snap.inputLabels, whole.snap.inputLabels);
        EXPECT_EQ(got.snap.outputLabels, whole.snap.outputLabels);
        EXPECT_EQ(got.snap.locks, whole.snap.locks);
        EXPECT_EQ(got.snap.deviceName, whole.snap.deviceName);
        EXPECT_EQ(got.snap.protocolVersion, whole.snap.protocolVersion);
    }
}

TEST(VideohubProtocol, ASecondDeviceBlockForgetsRoutingLocksAndCommandedRoutes) {
    Router r;
    auto timing = vhtest::quick();
    timing.routeExpiry = 60;  // the route is still awaited when the device block comes
    r.hub = vhtest::client(*r.heard, "Main", timing);
    ASSERT_TRUE(r.connect()) << r.fake.error();
    auto& heard = *r.heard;
    ASSERT_TRUE(r.fake.command("hold on"));
    ASSERT_TRUE(r.fake.command("lock 5 O"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return r.hub->snapshot().locks.at(5) == "O"; }));
    EXPECT_EQ(r.hub->route(1, 3), std::nullopt);
    ASSERT_TRUE(r.fake.waitFor([&] { return withoutPings(r.fake.received(1)).size() > 0; }));

    // The device block alone: the routes, locks and commanded routes are gone.
    ASSERT_TRUE(r.fake.command("send " + vhtest::hex("VIDEOHUB DEVICE:\n\n")));
    ASSERT_TRUE(
        heard.waitFor("fault: videohub 'Main' route out 1 ← in 3 was never confirmed — the connection was lost first; "
                      "the hub may still carry it out"));
    ASSERT_TRUE(heard.waitFor("system: videohub: Smart Videohub (6×6)", 2));
    const auto snap = r.hub->snapshot();
    EXPECT_TRUE(snap.routing.empty());
    EXPECT_TRUE(snap.locks.empty());
    EXPECT_EQ(snap.outputLabels.size(), 6u);  // labels and counts stay
    EXPECT_EQ(snap.state, State::connected);

    // The next routing block is learned afresh, without route callbacks.
    ASSERT_TRUE(r.fake.command("route 0 5"));
    ASSERT_TRUE(heard.waitFor("vh: route map received: 1 output(s)"));
    EXPECT_EQ(heard.countPrefix("route: "), 0);
    EXPECT_EQ(heard.countPrefix("fault: videohub 'Main' route out 1 ← in 3 was never confirmed by the hub"), 0);
}

TEST(VideohubProtocol, TheRoutersOwnNumbersCannotMakeItsStateGrow) {
    // It answers pings, and refuses a route to its output 1025.
    testsupport::TcpFake fake({.args = {"--greet",
                                        vhtest::hex("VIDEOHUB DEVICE:\nModel name: Big\nVideo inputs: x\n"
                                                    "Video outputs: 99999999999999999999\n\n"),
                                        "--reply", vhtest::hex("PING:\n\n") + "=" + vhtest::hex("ACK\n\n"), "--reply",
                                        vhtest::hex("VIDEO OUTPUT ROUTING:\n1024 0\n\n") + "=" + vhtest::hex("NAK\n\n")}});
    ASSERT_TRUE(fake.ok()) << fake.error();
    auto heard = std::make_shared<Heard>();
    auto hub = vhtest::client(*heard);
    hub->configure(vhtest::at(fake.port()), true);
    ASSERT_TRUE(heard->waitFor("system: videohub: Big (0×0)"));  // counts that are not numbers read as 0

    // Ports from 1,024 up, negative ones and numbers past 64 bits are not kept.
    ASSERT_TRUE(fake.command("send " + vhtest::hex("INPUT LABELS:\n1023 Last\n1024 Over\n-1 Neg\n"
                                                   "99999999999999999999 Huge\n7\n\n"
                                                   "VIDEO OUTPUT LOCKS:\n1023 L\n1024 L\n-5 L\n\n"
                                                   "VIDEO OUTPUT ROUTING:\n1023 0\n1024 0\n0 1024\n"
                                                   "-1 2\n3 99999999999999999999\n\n"
                                                   "PROTOCOL PREAMBLE:\nVersion: 3.1\n\n")));
    ASSERT_TRUE(heard->waitForPrefix("fault: videohub 'Main' speaks protocol 3.1; this build implements 2.x"));
    const auto snap = hub->snapshot();
    EXPECT_EQ(snap.inputLabels, (std::map<std::int64_t, std::string>{{1023, "Last"}}));
    EXPECT_EQ(snap.locks, (std::map<std::int64_t, std::string>{{1023, "L"}}));
    EXPECT_EQ(snap.routing, (std::map<std::int64_t, std::int64_t>{{1023, 0}}));
    EXPECT_TRUE(heard->has("vh: route map received: 1 output(s)"));
    EXPECT_EQ(hub->route(1025, 1), std::nullopt);  // a caller's number goes out as it is; the router answers it
    ASSERT_TRUE(heard->waitFor("fault: videohub 'Main' NAK: route out 1025 ← in 1"));
}

// A router whose device is absent still answers pings: it is alive, so
// supervision leaves its connection alone, and the router's own word that
// the device is back makes it connected.
TEST(VideohubProtocol, ARouterWithoutItsDeviceStaysFailedWhileItTalksAndConnectsWhenItsDeviceReturns) {
    auto timing = vhtest::quick();
    timing.supervisionGrace = 1.5;  // many pings answered within it
    timing.silence = 1.0;
    Router r({"--absent"}, timing);
    ASSERT_TRUE(r.fake.ok()) << r.fake.error();
    auto& heard = *r.heard;
    r.hub->configure(vhtest::at(r.fake.port()), true);
    ASSERT_TRUE(heard.waitFor("fault: videohub 'Main' reports no device present — routing is not possible"));
    EXPECT_EQ(r.hub->state(), State::failed);
    EXPECT_EQ(r.hub->route(1, 2), "videohub not connected");
    ASSERT_TRUE(heard.waitFor("log: videohub 'Main' answers pings"));
    const auto from = std::chrono::steady_clock::now();
    const auto pings = [&] {
        const std::string all = r.fake.received(1);
        std::size_t n = 0;
        for (auto i = all.find("PING:"); i != std::string::npos; i = all.find("PING:", i + 1)) ++n;
        return n;
    };
    // A tick after each ping, for twice the grace.
    while (std::chrono::steady_clock::now() - from < 2 * std::chrono::duration<double>(timing.supervisionGrace)) {
        ASSERT_EQ(heard.countPrefix("fault: videohub 'Main' had not"), 0);
        const auto before = pings();
        ASSERT_TRUE(r.fake.waitFor([&] { return pings() > before; }));
        r.hub->supervise();
    }
    const auto before = pings();
    ASSERT_TRUE(r.fake.waitFor([&] { return pings() > before + 1; }));
    EXPECT_EQ(heard.countPrefix("fault: videohub 'Main' had not"), 0);
    EXPECT_EQ(r.fake.accepted(), 1);
    EXPECT_EQ(r.fake.closed(), 0);

    ASSERT_TRUE(r.fake.command("send " + vhtest::hex("VIDEOHUB DEVICE:\nDevice present: true\n\n")));
    ASSERT_TRUE(heard.waitFor("system: resolved: videohub 'Main' is answering at " + vhtest::at(r.fake.port())));
    EXPECT_EQ(r.hub->state(), State::connected);
    EXPECT_EQ(r.fake.accepted(), 1);
}

TEST(VideohubProtocol, AtMost64SentMessagesAwaitAnAnswer) {
    testsupport::TcpFake fake({.args = {"--greet", vhtest::hex("VIDEOHUB DEVICE:\nModel name: Quiet\n\n")}});
    ASSERT_TRUE(fake.ok()) << fake.error();
    auto heard = std::make_shared<Heard>();
    auto timing = vhtest::quick();
    timing.pingEvery = timing.silence = timing.routeExpiry = 60;  // nothing but the routes goes out
    auto hub = vhtest::client(*heard, "Main", timing);
    hub->configure(vhtest::at(fake.port()), true);
    ASSERT_TRUE(heard->waitFor("log: videohub 'Main' connected: Quiet"));

    for (int output = 1; output <= 70; ++output) ASSERT_EQ(hub->route(output, 1), std::nullopt);
    ASSERT_TRUE(fake.waitFor([&] { return fake.received().find("\n69 0\n\n") != std::string::npos; }));
    std::string naks;
    for (int i = 0; i < 65; ++i) naks += "NAK\n\n";
    ASSERT_TRUE(fake.command("send " + vhtest::hex(naks)));
    ASSERT_TRUE(heard->waitFor("fault: videohub 'Main' NAK: command"));
    std::vector<std::string> said;
    for (const auto& t : heard->texts())
        if (t.rfind("fault: videohub 'Main' NAK: ", 0) == 0) said.push_back(t);
    ASSERT_EQ(said.size(), 65u);
    EXPECT_EQ(said.front(), "fault: videohub 'Main' NAK: route out 7 ← in 1");  // the six oldest were let go
    EXPECT_EQ(said[63], "fault: videohub 'Main' NAK: route out 70 ← in 1");
}
