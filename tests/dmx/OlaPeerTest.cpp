// The olad peer itself: started in a namespace of the test's own as an
// unprivileged user, it sends the levels it is given as sACN and Art-Net,
// and a plain socket on the other end of the veth pair reads them back with
// our own readers.
#include "dmx/ArtNetPackets.h"
#include "dmx/ArtNetWire.h"
#include "dmx/E131Packets.h"
#include "dmx/UdpListener.h"
#include "support/NetnsProcess.h"
#include "support/NetnsThread.h"
#include "support/OlaPeer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

TEST(OlaPeer, SendsSacnAndArtNetThatOurReadersRead) {
    NetnsThread olaSide;
    NetnsThread ourSide;
    ASSERT_TRUE(olaSide.ok() && ourSide.ok()) << "this test makes network namespaces: run it as root";
    ASSERT_TRUE(vethPair(olaSide, "veth0", ourSide, "veth1", "10.91.7"));

    // Art-Net out without a subscriber only goes out as a broadcast.
    OlaPeer ola(olaSide, {.plugins = {"e131", "artnet"}, .iface = "veth0",
                          .settings = {{"artnet", {{"always_broadcast", "true"}}}}});
    ASSERT_TRUE(ola.start()) << ola.error();
    const auto e131 = ola.device("E1.31");
    const auto artnet = ola.device("ArtNet");
    ASSERT_TRUE(e131 && artnet);
    // OLA universe 3 goes out as sACN universe 3 and as Art-Net Port-Address 3.
    ASSERT_TRUE(ola.patch(*e131, 0, false, 3));
    ASSERT_TRUE(ola.patch(*artnet, 0, false, 3));

    std::unique_ptr<UdpListener> sacn, art;
    ourSide.run([&] {
        sacn = std::make_unique<UdpListener>(E131Packets::port);
        art = std::make_unique<UdpListener>(ArtNetWire::port);
    });
    ASSERT_GE(sacn->fd, 0);
    ASSERT_GE(art->fd, 0);
    bool joined = false;
    ourSide.run([&] { joined = sacn->join(ArtNetWire::sacn4Group(3), "veth1"); });
    ASSERT_TRUE(joined);

    const std::vector<int> levels{10, 20, 30, 255};
    ASSERT_TRUE(ola.setDmx(3, levels));
    const std::vector<std::uint8_t> sent(levels.begin(), levels.end());

    std::optional<E131Packets::Data> data;
    while (!data) {
        const auto d = sacn->next(testsupport::patience);
        ASSERT_TRUE(d) << "no sACN from olad\n" << ola.log();
        data = E131Packets::readData(d->bytes);
        if (data && data->universe != 3) data.reset();
        if (data) {
            EXPECT_EQ(d->from, "10.91.7.1");
        }
    }
    EXPECT_EQ(data->slots, sent);
    EXPECT_EQ(data->startCode, 0);

    std::optional<ArtNetPackets::Dmx> dmx;
    while (!dmx) {
        const auto d = art->next(testsupport::patience);
        ASSERT_TRUE(d) << "no ArtDmx from olad\n" << ola.log();
        dmx = ArtNetPackets::readDmx(d->bytes);
    }
    EXPECT_EQ(dmx->universe, 3);
    ASSERT_TRUE(dmx->slots);
    ASSERT_GE(dmx->slots->size(), sent.size());
    EXPECT_EQ(std::vector<std::uint8_t>(dmx->slots->begin(), dmx->slots->begin() + 4), sent);

    // Its own record of the universe, read over its HTTP server.
    EXPECT_EQ(ola.dmx(3).value_or(std::vector<int>{}).size(), levels.size());
    ola.stop();
    EXPECT_FALSE(ola.device("E1.31")) << "olad still answers after stop";
}
