// The Eos console client on the console's own ports, in network namespaces
// the test makes: the framing follows the port (length-prefixed on 3032,
// SLIP on 3037 and any other), and a link that goes dead without a close is
// ended by TCP keep-alive.
#include "devices/show/EosRig.h"
#include "support/NetnsProcess.h"
#include "support/NetnsThread.h"
#include "support/TcpFake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace std::chrono_literals;
using testsupport::TcpFake;
using testsupport::waitUntil;

namespace {

std::string bytesOf(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

std::string lengthFramed(const std::vector<std::uint8_t>& packet) {
    const auto n = static_cast<std::uint32_t>(packet.size());
    std::string out{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                    static_cast<char>(n)};
    return out + bytesOf(packet);
}

TEST(EosClientPorts, TheFramingFollowsThePort) {
    struct Case {
        std::string host;
        std::string port;
        std::string framing;
    };
    const Case cases[] = {
        {"127.0.0.1:3032", "3032", "length"},
        {"127.0.0.1", "3037", "slip"},
        {"127.0.0.1:8000", "8000", "slip"},
    };
    NetnsHere here;  // the console's fixed ports, on a loopback of the test's own
    REQUIRE_NETNS(here);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        TcpFake fake({.script = "eos_fake.py", .args = {"--port", c.port, "--framing", c.framing}});
        ASSERT_TRUE(fake.ok()) << fake.error();
        auto eos = std::make_unique<EosRig>("Desk", c.host);
        ASSERT_TRUE(waitUntil([&] { return eos->connected() && eos->client->snapshot().version; }, testsupport::patience))
            << eos->log.dump();
        const auto version = oscMessage("/eos/get/version");
        const std::string first = c.framing == "length" ? lengthFramed(version) : "\xC0" + bytesOf(version) + "\xC0";
        ASSERT_TRUE(waitUntil([&] { return fake.received(1).size() >= first.size(); }, testsupport::patience));
        EXPECT_TRUE(fake.received(1).starts_with(first));
        ASSERT_TRUE(fake.command("packet " + hexOf(oscMessage("/eos/out/event/cue/3/1.5/fire", {"Walk"}))));
        ASSERT_TRUE(waitUntil([&] { return eos->cuesSeen().size() == 1; }, testsupport::patience));
        EXPECT_EQ(eos->client->snapshot().lastCue, "3/1.5 \u201CWalk\u201D");
        eos.reset();  // its queue's thread ends inside the namespace
    }
}

TEST(EosClientPorts, AHostWithoutAnAddressIsNotUsable) {
    // The rig checks its host is local, so the unusable ones are made here.
    for (const std::string host : {":3037", ""}) {
        SCOPED_TRACE(host);
        ClientLog log;
        EosClient::Callbacks cb;
        cb.onEvent = [&](const std::string& k, const std::string& t) { log.add(k, t); };
        auto eos = EosClient::start("Desk", host, EosRig::quick(), cb);
        const std::string line = "eos 'Desk': \u201C" + host + "\u201D is not a usable host:port \u2014 not connecting";
        ASSERT_TRUE(waitUntil([&] { return log.count("fault", line) == 1; }, testsupport::patience)) << log.dump();
        EXPECT_EQ(eos->snapshot().state, EosClient::State::failed);
        stopAndWait(eos);
    }
}

TEST(EosClientPorts, AConsoleSendingGarbageIsSaidOnceAndTriedLessAndLessOften) {
    NetnsHere here;  // the length-prefixed port, on a loopback of the test's own
    REQUIRE_NETNS(here);
    TcpFake fake({.script = "eos_fake.py", .args = {"--port", "3032", "--framing", "length"}});
    ASSERT_TRUE(fake.ok()) << fake.error();
    // What a web server says to anything: its first four bytes read as a length far too large.
    const std::string babble = "HTTP/1.1 400 Bad Request\r\n\r\n";
    ASSERT_TRUE(fake.command("greet " + hexOf(std::vector<std::uint8_t>(babble.begin(), babble.end()))));
    auto timing = EosRig::quick();
    timing.pingEvery = 60;
    timing.retryBase = 0.25;
    timing.retryCap = 30;
    auto eos = std::make_unique<EosRig>("Desk", "127.0.0.1:3032", timing);

    // The waits run 0.25, 0.5, 1 and 2 s: the fifth attempt comes 2 s after the fourth.
    ASSERT_TRUE(waitUntil([&] { return fake.accepted() >= 4; }, 30s)) << eos->log.dump();
    const auto fourth = platform::monoNow();
    ASSERT_TRUE(waitUntil([&] { return fake.accepted() >= 5; }, 30s)) << eos->log.dump();
    EXPECT_GE(platform::seconds(platform::monoNow() - fourth), 1.0);
    const std::string said = "eos 'Desk': bad packet length 1213486160 mid-stream \u2014 reconnecting";
    EXPECT_EQ(eos->log.count("fault", said), 1) << eos->log.dump();

    // The console comes to its senses: one resolved line, the fault still said once.
    ASSERT_TRUE(fake.command("greet off"));
    const std::string back = "resolved: eos 'Desk' is answering at 127.0.0.1:3032";
    ASSERT_TRUE(waitUntil([&] { return eos->connected() && eos->log.count("system", back) == 1; }, 30s))
        << eos->log.dump();
    EXPECT_EQ(eos->log.count("fault", said), 1) << eos->log.dump();
    const auto events = eos->log.events();
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.first.starts_with("fault"); }),
              1)
        << eos->log.dump();
    eos.reset();  // its queue's thread ends inside the namespace
}

TEST(EosClientKeepAlive, AHalfOpenLinkIsEndedByKeepAlive) {
    NetnsThread ours;
    REQUIRE_NETNS(ours);
    NetnsThread console;
    REQUIRE_NETNS(console);
    ASSERT_TRUE(vethPair(ours, "ka", console, "kb", "10.94.1"));
    TcpFake fake({.script = "eos_fake.py", .args = {"--host", "10.94.1.2", "--port", "3037"}, .ns = &console});
    ASSERT_TRUE(fake.ok()) << fake.error();

    auto timing = EosRig::quick();
    timing.pingEvery = 600;  // no ping in flight: keep-alive alone watches the link
    timing.retryBase = 30;
    timing.keepAliveIdle = 1;
    timing.keepAliveInterval = 1;
    timing.keepAliveCount = 2;
    std::unique_ptr<EosRig> eos;
    ours.run([&] { eos = std::make_unique<EosRig>(EosRig::InOwnNamespace{}, "Desk", "10.94.1.2", timing); });
    ASSERT_TRUE(waitUntil([&] { return eos->connected(); }, testsupport::patience)) << eos->log.dump();

    // The console's side goes dark: no close, no reset, nothing answers.
    ASSERT_TRUE(console.sh("ip link set kb down"));
    ASSERT_TRUE(waitUntil([&] { return !eos->connected(); }, testsupport::patience)) << eos->log.dump();
    EXPECT_EQ(eos->client->snapshot().state, EosClient::State::failed);
    EXPECT_EQ(eos->log.containing("eos 'Desk' failed: "), 1) << eos->log.dump();
    ours.run([&] { eos.reset(); });
}

} // namespace
