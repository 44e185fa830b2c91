// ArtPoll answers on real UDP sockets, in a network namespace of the test's
// own (the answers go to the fixed Art-Net port): our Art-Net socket is
// 127.0.0.1:6454, the polling controller 127.0.0.2:6454.
#include "dmx/DMXReceiver.h"

#include "dmx/ArtNetPackets.h"
#include "dmx/ArtNetWire.h"
#include "support/NetnsThread.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

using Bytes = std::vector<std::uint8_t>;

namespace {

// Returns a descriptor the caller must close, or -1 if the address can't be bound. The socket
// belongs to the namespace of the calling thread, so SetUp calls this through ns.run.
int udpSocket(const char* address, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Room for every answer of the largest poll before the test reads them.
    const int buffer = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &a.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sender address and port are kept, the port in host byte order, so that a test can check that a
// reply left from the Art-Net socket itself.
struct Datagram {
    Bytes bytes;
    std::string from;
    std::uint16_t port = 0;
};

// Every datagram that arrives until the socket has been quiet for 300 ms.
std::vector<Datagram> drain(int fd) {
    std::vector<Datagram> out;
    pollfd p{fd, POLLIN, 0};
    // The 300 ms start again after each datagram, so a long burst is read to its end. A timeout
    // gives 0 and an error -1; both end the loop.
    while (::poll(&p, 1, 300) == 1) {
        Datagram d;
        // Sized for a full Ethernet payload, then cut to what was received, so that whole replies
        // can be compared byte for byte.
        d.bytes.resize(1500);
        sockaddr_in src{};
        socklen_t len = sizeof src;
        const ssize_t n = ::recvfrom(fd, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<sockaddr*>(&src), &len);
        if (n < 0) break;
        d.bytes.resize(static_cast<std::size_t>(n));
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &src.sin_addr, text, sizeof text);
        d.from = text;
        d.port = ntohs(src.sin_port);
        out.push_back(std::move(d));
    }
    return out;
}

// The receiver's methods are called directly with `ours` as the socket to answer from;
// `controller` only reads what arrives. Each test compares three views of the same answers: the
// datagrams, the ledger's count and the reported events.
class ArtPollAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ns.ok()) << "the test needs to make a network namespace (run as root)";
        // Only creating the sockets needs the namespace. They stay in it afterwards, so the tests
        // can use them from their own thread.
        ns.run([&] {
            ours = udpSocket("127.0.0.1", ArtNetWire::port);
            controller = udpSocket("127.0.0.2", ArtNetWire::port);
        });
        // Checked out here because a failing ASSERT inside the lambda would leave only the lambda,
        // and SetUp would carry on.
        ASSERT_GE(ours, 0);
        ASSERT_GE(controller, 0);
        rx.onEvent = [&](const std::string& kind, const std::string& text, const std::string&) { events.push_back(kind + ": " + text); };
    }
    void TearDown() override {
        // TearDown runs even when SetUp has failed, so either descriptor may still be -1.
        if (ours >= 0) ::close(ours);
        if (controller >= 0) ::close(controller);
    }

    // Starts from a fresh Config, so a second call replaces the universes of the first instead of
    // adding to them.
    void declare(std::set<int> universes) {
        DMXReceiver::Config c;
        c.artUniverses = std::move(universes);
        rx.setConfig(c);
    }
    // A running total for the whole test, not for the last poll. An interface or kind without an
    // entry counts as 0.
    std::int64_t counted() const {
        const auto all = ledger.snapshot();
        const auto it = all.find("lo");
        if (it == all.end()) return 0;
        const auto k = it->second.find(TxKind::artPollReply);
        return k == it->second.end() ? 0 : k->second;
    }
    Bytes expected(std::uint16_t group, std::vector<std::uint16_t> universes, std::uint8_t bindIndex) const {
        return *ArtNetPackets::pollReply("127.0.0.1", group, universes, bindIndex);
    }

    NetnsThread ns;
    int ours = -1;
    int controller = -1;
    // Declared before rx, which is constructed with it, so it also outlives rx.
    TxLedger ledger;
    DMXReceiver rx{ledger};
    // The name has to match the "lo" that counted() looks up.
    const std::optional<NetInterface> lo = NetInterface{"lo", "Loopback", "127.0.0.1", "255.0.0.0"};
    std::vector<std::string> events;
};

} // namespace

TEST_F(ArtPollAnswers, AnArtPollIsAnsweredWithOneReplyPerRunOfFourOfAGroup) {
    // 15 and 16 are neighbours but lie in different groups (15 >> 4 is 0, 16 >> 4 is 1), so they
    // can't share a reply.
    declare({15, 16});
    auto earlier = DMXReceiver::Stamp::current();
    // Dated back by the answer interval, so that the second poll below, stamped with the current
    // time, is answered without the test having to wait.
    earlier.mono -= DMXReceiver::pollAnswerEvery;
    rx.handleArtNet(ArtNetWire::poll(), "127.0.0.2", ours, lo, earlier);
    const auto got = drain(controller);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].bytes, expected(0, {15}, 1));
    EXPECT_EQ(got[1].bytes, expected(1, {16}, 2));
    for (const auto& d : got) {
        EXPECT_EQ(d.from, "127.0.0.1");
        EXPECT_EQ(d.port, ArtNetWire::port);
    }
    EXPECT_EQ(counted(), 2);
    EXPECT_EQ(events, std::vector<std::string>{
                          "dmx: Art-Net: answered ArtPoll from 127.0.0.2 — Parlane is now discoverable"});

    // Answered in full every time, a second later; reported once.
    declare({1, 2, 3, 4, 5, 40});
    rx.handleArtNet(ArtNetWire::poll(), "127.0.0.2", ours, lo, DMXReceiver::Stamp::current());
    const auto again = drain(controller);
    ASSERT_EQ(again.size(), 3u);
    // 1 to 4 fill the first reply, 5 is left over for a second in the same group, and 40 belongs
    // to group 2. The bind index runs on across groups: 1, 2, 3.
    EXPECT_EQ(again[0].bytes, expected(0, {1, 2, 3, 4}, 1));
    EXPECT_EQ(again[1].bytes, expected(0, {5}, 2));
    EXPECT_EQ(again[2].bytes, expected(2, {40}, 3));
    // The 2 replies from the first poll plus these 3.
    EXPECT_EQ(counted(), 5);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(ArtPollAnswers, NothingDeclaredGivesOneReplyWithoutPorts) {
    declare({});
    rx.replyToArtPoll("127.0.0.2", ours, lo);
    const auto got = drain(controller);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, expected(0, {}, 1));
    EXPECT_EQ(got[0].bytes[173], 0);  // NumPortsLo
    EXPECT_EQ(counted(), 1);
}

TEST_F(ArtPollAnswers, MoreThan255RunsGiveTheFirst255Replies) {
    // 75 groups of 16 universes: 300 runs of four.
    std::set<int> universes;
    for (int u = 0; u < 1200; ++u) universes.insert(u);
    declare(universes);
    rx.replyToArtPoll("127.0.0.2", ours, lo);
    const auto got = drain(controller);
    ASSERT_EQ(got.size(), 255u);
    for (std::size_t r = 0; r < got.size(); ++r) {
        // Universes run without gaps, so reply r starts at 4 * r. The last one, r = 254, starts at
        // 1016, in group 63, with bind index 255, the largest a byte can hold.
        const auto first = static_cast<std::uint16_t>(4 * r);
        ASSERT_EQ(got[r].bytes,
                  expected(static_cast<std::uint16_t>(first >> 4),
                           {first, static_cast<std::uint16_t>(first + 1), static_cast<std::uint16_t>(first + 2),
                            static_cast<std::uint16_t>(first + 3)},
                           static_cast<std::uint8_t>(r + 1)))
            << "reply " << r + 1;
    }
    EXPECT_EQ(counted(), 255);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(ArtPollAnswers, AReplyTheSocketRefusesIsNotCounted) {
    declare({1});
    // A closed descriptor: nothing leaves, nothing is counted, and the
    // poller is still noted as answered.
    rx.replyToArtPoll("127.0.0.2", -1, lo);
    EXPECT_EQ(counted(), 0);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(drain(controller).empty());
}

TEST_F(ArtPollAnswers, AnAskingAddressIsAnsweredAtMostOnceASecond) {
    // A poll is 14 bytes and may draw 255 replies of 239: each address that
    // asks gets one answer a second, whatever it sends meanwhile.
    declare({1});
    // Times are passed in as offsets from t0, so two seconds of polling are played without
    // waiting.
    const auto t0 = platform::monoNow();
    struct Poll {
        std::chrono::milliseconds at;
        const char* from;
        bool answered;
    };
    const std::vector<Poll> polls = {
        {0ms, "127.0.0.2", true},    {10ms, "127.0.0.2", false}, {999ms, "127.0.0.2", false},
        {500ms, "127.0.0.3", true},  {1000ms, "127.0.0.2", true}, {1400ms, "127.0.0.3", false},
        {1500ms, "127.0.0.3", true}, {1999ms, "127.0.0.2", false},
    };
    std::int64_t replies = 0;
    for (const auto& p : polls) {
        rx.replyToArtPoll(p.from, ours, lo, t0 + p.at);
        if (p.answered) ++replies;
        // With one universe declared an answer is a single reply, so the ledger must grow by one
        // for an answered poll and stay put for a refused one.
        EXPECT_EQ(counted(), replies) << p.from << " at " << p.at.count() << " ms";
    }
    // Only 127.0.0.2 listens here: its two answers arrived, nothing more.
    EXPECT_EQ(drain(controller).size(), 2u);
}
