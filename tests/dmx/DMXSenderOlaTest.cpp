// The DMX sender against olad, a real sACN and Art-Net node, across a veth
// pair: olad's E1.31 input takes our levels, and its Art-Net node answers our
// ArtPoll, subscribes, and takes our unicast ArtDmx.
#include "dmx/ArtNetPackets.h"
#include "dmx/ArtNetWire.h"
#include "dmx/SenderRig.h"
#include "dmx/UdpListener.h"
#include "support/OlaPeer.h"

using namespace std::chrono_literals;

namespace {

struct SenderOla : SenderRig {
    void SetUp() override {
        SenderRig::SetUp();
        ASSERT_TRUE(ola.start()) << ola.error();
    }
    void TearDown() override {
        sender.reset();
        ola.stop();
    }
    // olad's own record of a universe reaches the levels within the time.
    bool olaHolds(int universe, const std::vector<int>& levels, std::chrono::milliseconds within = testsupport::patience) {
        const auto until = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < until) {
            const auto held = ola.dmx(universe);
            if (held && held->size() >= levels.size() && std::equal(levels.begin(), levels.end(), held->begin()))
                return true;
            pause(50ms);
        }
        return false;
    }
    OlaPeer ola{rx, {.plugins = {"e131", "artnet"}, .iface = "veth1"}};
};

} // namespace

TEST_F(SenderOla, OladsE131InputTakesOurLevels) {
    const auto e131 = ola.device("E1.31");
    ASSERT_TRUE(e131);
    ASSERT_TRUE(ola.patch(*e131, 0, true, 7));  // listens to sACN universe 7
    make();
    configure({.name = "Parlane test"});
    for (int ch = 1; ch <= 3; ++ch) ASSERT_EQ(sender->set("sacn", 7, ch, ch * 10, "veth0"), "ok");
    EXPECT_TRUE(olaHolds(7, {10, 20, 30, 0})) << ola.log();
    sender->set("sacn", 7, 2, 255, "veth0");
    EXPECT_TRUE(olaHolds(7, {10, 255, 30, 0})) << ola.log();
}

TEST_F(SenderOla, OladsArtNetNodeAnswersOurPollSubscribesAndTakesUnicastArtDmx) {
    const auto artnet = ola.device("ArtNet");
    ASSERT_TRUE(artnet);
    // Its port 0 outputs Art-Net Port-Address 5 (net 0, sub-net 0).
    ASSERT_TRUE(ola.patch(*artnet, 0, true, 5));
    make();
    configure({});
    // Replies are broadcast to port 6454: heard in our namespace.
    std::unique_ptr<UdpListener> replies;
    tx.run([&] { replies = std::make_unique<UdpListener>(ArtNetWire::port); });
    ASSERT_GE(replies->fd, 0);
    ASSERT_EQ(sender->set("artnet", 5, 1, 77, "veth0"), "ok");
    ASSERT_EQ(sender->set("artnet", 5, 2, 88, "veth0"), "ok");

    std::optional<std::string> node;
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!node && std::chrono::steady_clock::now() < until) {
        const auto d = replies->next(500ms);
        if (!d) continue;
        const auto reply = ArtNetPackets::readPollReply(d->bytes);
        if (!reply) continue;  // our own poll, heard back
        for (const auto u : reply->outputs)
            if (u == 5) node = d->from;
    }
    ASSERT_TRUE(node) << "olad did not answer the poll\n" << ola.log();
    EXPECT_EQ(*node, "10.92.1.2");
    // Until then nothing was sent, and that was said.
    const auto warned = logLines();
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0].rfind("Art-Net universe 5 on veth0: no node has subscribed", 0), 0u) << warned[0];
    EXPECT_FALSE(olaHolds(5, {77, 88}, 100ms));

    sender->noteSubscriber(5, *node, "veth0");
    EXPECT_EQ(infoLines(), std::vector<std::string>{"Art-Net universe 5 on veth0: node 10.92.1.2 subscribed"});
    EXPECT_TRUE(olaHolds(5, {77, 88, 0})) << ola.log();
    EXPECT_GE(counted("veth0", TxKind::artDmxLevels), 1);
    EXPECT_EQ(logLines().size(), 1u);
}
